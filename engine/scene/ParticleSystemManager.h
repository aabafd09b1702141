#pragma once
// Owns every particle system of the scene in a fixed table of 64 slots and
// runs each active system once per frame. A system that cannot be read is
// replaced by the built-in default system.
#include "engine/core/FixedPool.h"
#include "engine/resources/EngineServices.h"
#include "engine/scene/ParticleSystem.h"

class CFileManager;
class CMemoryManager;
class CMessageManager;
class CShaderManager;
class CSpriteGroupManager;
class CTimer;

class CParticleSystemManager {
 public:
  static constexpr int kCapacity = 64;

  CParticleSystemManager() = default;
  CParticleSystemManager(const CParticleSystemManager&) = delete;
  CParticleSystemManager& operator=(const CParticleSystemManager&) = delete;

  // Allocates the table and the free flags; every slot free and empty.
  void Initialise(const SEngineServices& services, CShaderManager* shaders,
                  CSpriteGroupManager* spriteGroups);
  // Resets every system and gives the table back; harmless when never
  // initialised.
  void Shutdown();

  // The lowest free slot, marked used; a full table is fatal
  // ("Particle System manager: buffer is overflowed").
  int AllocateSystem();
  // None for an index outside the table or of a free slot.
  CParticleSystem* GetSystem(int slot);
  // Reads the file into the system; when that fails the default system takes
  // its place. True when the file itself was loaded.
  bool LoadSystem(CParticleSystem* system, const char* fileName);
  // Once per frame: one frame of every active system.
  void UpdateSystems();

 private:
  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  CFileManager* m_files = nullptr;
  CTimer* m_timer = nullptr;
  CShaderManager* m_shaders = nullptr;
  CSpriteGroupManager* m_spriteGroups = nullptr;
  CFixedPool<CParticleSystem, kCapacity> m_systems;
};
