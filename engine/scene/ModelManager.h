#pragma once
// Owns every model of the player in a fixed table of 2048 slots with the
// twelve render flags of each slot, holds the internal cube that stands in
// for any model that fails to load, and once a frame brings every model up
// to date against the current camera's view.
#include <cstdint>

#include "engine/core/FixedPool.h"
#include "engine/render/Math.h"
#include "engine/resources/EngineServices.h"
#include "engine/scene/Model.h"

class CMessageManager;
class CMemoryManager;
class CFileManager;
class CTimer;
class CCameraManager;
class CShaderManager;
class COctreeBuilder;

class CModelManager {
 public:
  static constexpr int kCapacity = 2048;
  static constexpr const char* kOverflowText = "Model Manager: buffer is overflowed";
  static constexpr const char* kCubeName = "Internal model - Cube";

  CModelManager() = default;
  CModelManager(const CModelManager&) = delete;
  CModelManager& operator=(const CModelManager&) = delete;

  // Takes the three tables from the memory manager and builds the internal
  // cube. calls none means the real OpenGL for every model.
  void Initialise(const SEngineServices& services, CCameraManager* cameras, CShaderManager* shaders,
                  const COctreeBuilder* octreeBuilder, CModelCalls* calls = nullptr);
  // Resets every model and the cube and gives the tables back; harmless when
  // never initialised.
  void Shutdown();

  // The lowest free slot; a full table is fatal.
  int AllocateModel();
  // None for a free slot or an index outside the table.
  CModel* GetModel(int slot);
  // The slot's flags, writable; the slot is not checked.
  SModelOptions& GetOptions(int slot) { return m_options[slot]; }
  // True when the slot takes no part in drawing: outside the table, free,
  // empty, or flagged hidden.
  bool IsSkipped(int slot) const;
  // Load, and on failure a copy of the internal cube.
  void OpenModel(CModel* model, const char* fileName);
  // Once a frame, after the cameras were rebuilt: every model that holds data
  // is updated against the view (without the camera's translation for the
  // slots flagged rotationView).
  void UpdateModels();

  bool IsInitialised() const { return m_models.IsInitialised(); }
  const CModel& GetCube() const { return m_cube; }

 private:
  void BuildCube();

  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  CFileManager* m_files = nullptr;
  CTimer* m_timer = nullptr;
  CCameraManager* m_cameras = nullptr;
  CShaderManager* m_shaders = nullptr;
  const COctreeBuilder* m_octreeBuilder = nullptr;
  CFrustum m_frustumA;  // view without the camera's translation
  CFrustum m_frustumB;  // full view
  CFixedPool<CModel, kCapacity> m_models;
  SModelOptions* m_options = nullptr;
  CModel m_cube;
};
