// The model table, the internal cube and the per-frame update of every model.
#include "engine/scene/ModelManager.h"

#include <cstdio>
#include <cstring>

#include "engine/render/Camera.h"
#include "engine/resources/ShaderManager.h"

// Keeps a pool of models beside an options array that shares its slot numbers, and a unit cube
// built in memory. Initialise has to run first: it allocates the options, gives the models their
// call table and builds the cube. After that a slot is acquired, OpenModel fills its model from a
// file or from the cube, and UpdateModels passes the table once per call with frustums rebuilt
// from the current camera.
void CModelManager::Initialise(const SEngineServices& services, CCameraManager* cameras,
                               CShaderManager* shaders, const COctreeBuilder* octreeBuilder,
                               CModelCalls* calls) {
  CMessageManager* messages = services.messages;
  CMemoryManager* memory = services.memory;
  m_messages = messages;
  m_memory = memory;
  m_files = services.files;
  m_timer = services.timer;
  m_cameras = cameras;
  m_shaders = shaders;
  m_octreeBuilder = octreeBuilder;
  m_models.Initialise(messages, memory, kOverflowText);
  m_options = static_cast<SModelOptions*>(
      memory->Allocate(static_cast<int32_t>(sizeof(SModelOptions)) * kCapacity, false));
  // Zeroed options leave a new slot visible and updated with the full view until a caller changes
  // its flags.
  std::memset(m_options, 0, sizeof(SModelOptions) * kCapacity);
  for (int i = 0; i < kCapacity; ++i) m_models[i].SetCalls(calls);
  m_cube.SetCalls(calls);
  BuildCube();
}

void CModelManager::Shutdown() {
  if (!m_models.IsInitialised()) return;
  // All slots are reset, used or free, while the pool that holds the models still exists.
  for (int i = 0; i < kCapacity; ++i) m_models[i].Reset();
  m_cube.Reset();
  m_models.Release();
  if (m_options) m_memory->Free(m_options);
  m_options = nullptr;
}

void CModelManager::BuildCube() {
  CModel& cube = m_cube;
  cube.Reset();
  cube.Store(m_messages, m_memory, m_files, m_timer, m_shaders, m_octreeBuilder);
  cube.m_header = SModelHeader{};
  std::memcpy(cube.m_header.magic, CModel::kMagic, 6);
  cube.m_header.version = CModel::kVersion;
  // The counts must stand before AllocateArrays, which is given no sizes of its own. Six sides of
  // two triangles make 12 faces, and the sides share 8 corners.
  cube.m_faceCount = 12;
  cube.m_vertexCount = 8;
  cube.m_materialCount = 1;
  cube.m_texCoordCount = 4;
  cube.m_extraCount = 0;
  cube.m_frameCount = 1;
  cube.AllocateArrays();
  std::snprintf(cube.m_name, sizeof(cube.m_name), "%s", kCubeName);
  CShaderManager::MakeDefaultSurface("empty", cube.m_surfaces[0]);

  static const SVector3 kVertices[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f},
                                        {-0.5f, -0.5f, 0.5f},  {-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f},
                                        {0.5f, 0.5f, 0.5f},    {0.5f, 0.5f, -0.5f}};
  static const SVector2 kTexCoords[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  // Each entry holds three corner indices, then three texture coordinate indices. Two entries in a
  // row make one side: the first pair uses corners 0 to 3, all at y = -0.5.
  static const SModelFace kFaces[12] = {
      {{1, 2, 3}, {1, 2, 3}}, {{1, 3, 0}, {1, 3, 0}}, {{4, 5, 6}, {1, 2, 3}}, {{4, 6, 7}, {1, 3, 0}},
      {{0, 4, 7}, {1, 2, 3}}, {{0, 7, 1}, {1, 3, 0}}, {{2, 6, 5}, {3, 0, 1}}, {{2, 5, 3}, {3, 1, 2}},
      {{3, 5, 4}, {2, 3, 0}}, {{3, 4, 0}, {2, 0, 1}}, {{1, 7, 6}, {0, 1, 2}}, {{1, 6, 2}, {0, 2, 3}}};
  std::memcpy(cube.m_vertexFrames, kVertices, sizeof(kVertices));
  std::memcpy(cube.m_texCoords, kTexCoords, sizeof(kTexCoords));
  std::memcpy(cube.m_faces, kFaces, sizeof(kFaces));
  cube.m_materialRanges[0] = SMaterialRange{0, 12};
  cube.Finish(nullptr);
}

int CModelManager::AllocateModel() {
  return m_models.AcquireSlot();
}

CModel* CModelManager::GetModel(int slot) {
  return m_models.IsUsed(slot) ? &m_models[slot] : nullptr;
}

bool CModelManager::IsSkipped(int slot) const {
  if (!m_models.IsUsed(slot)) return true;
  return m_models[slot].IsEmpty() || m_options[slot].hidden;
}

void CModelManager::OpenModel(CModel* model, const char* fileName) {
  if (!model) return;
  // The caller gets no failure result. A model whose file did not load simply holds the cube's
  // data.
  if (!model->Load(m_messages, m_memory, m_files, m_timer, m_shaders, m_octreeBuilder, fileName))
    model->CopyFrom(m_messages, m_memory, m_files, m_timer, m_shaders, m_octreeBuilder, m_cube);
}

void CModelManager::UpdateModels() {
  if (!m_models.IsInitialised() || !m_cameras) return;
  SCamera* camera = m_cameras->GetCamera(m_cameras->GetCurrentCamera());
  if (!camera) return;
  // Both frustums are built once before the loop, so a model only has to pick one by its
  // rotationView flag.
  m_frustumA.Build(camera->GetProjection(), camera->GetView(SCamera::RotationView_));
  m_frustumB.Build(camera->GetProjection(), camera->GetView(SCamera::FullView_));
  for (int i = 0; i < kCapacity; ++i) {
    CModel& model = m_models[i];
    // Only emptiness is tested here, so a hidden model is still updated and is current when it is
    // shown again.
    if (model.IsEmpty()) continue;
    model.Update(m_options[i].rotationView ? m_frustumA : m_frustumB);
  }
}
