// The input as a model file, with a valid surface file beside it in a theme
// pack: read by the engine's model reader, then copied, updated for a few
// frames of animation and drawn every way on calls that go nowhere. A
// refused input must leave the model empty; an accepted one must hold only
// indices and ranges inside its arrays.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/render/Camera.h"
#include "engine/resources/File.h"
#include "engine/resources/FileManager.h"
#include "engine/resources/PackWriter.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/SurfaceWriter.h"
#include "engine/scene/Model.h"
#include "engine/scene/ModelWriter.h"
#include "engine/scene/Octree.h"
#include "os/TemporaryFolder.h"

namespace {

// Drawing calls that only count the corners and check the batches nest.
class CCountingCalls final : public CModelCalls {
 public:
  void Viewport(int32_t, int32_t, int32_t, int32_t) override {}
  void MatrixMode(EMatrixMode) override {}
  void LoadMatrix(const float*) override {}
  void Begin(EPrimitive) override { Open(); }
  void BeginTriangles() override { Open(); }
  void Vertex(const SVector3&) override {
    if (!m_open) abort();
    ++vertices;
  }
  void End() override {
    if (!m_open) abort();
    m_open = false;
  }
  void Colour4(const float*) override {}
  void Colour3(float, float, float) override {}
  void Normal(const SVector3&) override {}
  void TexCoord(const SVector2&) override {}
  void PolygonMode(bool) override {}
  long vertices = 0;

 private:
  void Open() {
    if (m_open) abort();
    m_open = true;
  }
  bool m_open = false;
};

// A clock that moves on by a twentieth of a second at every reading.
class CSteppingClock final : public CClockSource {
 public:
  int64_t Counter() const override { return m_now += 50; }
  int64_t Frequency() const override { return 1000; }

 private:
  mutable int64_t m_now = 0;
};

constexpr int kSurfaces = 3;

std::string g_folder;
// Never initialised: the managers' own messages are formatted but not logged.
CMessageManager g_messages;
CMemoryManager g_memory;
CFileManager g_files;
CSteppingClock g_clock;
CTimer g_timer;
CNumberedTextureCalls g_textureCalls;
CShaderManager g_shaders;
COctreeBuilder g_builder;
CCountingCalls g_calls;
CModel g_model;
CModel g_copy;
CFrustum g_view;

void WriteThemePack() {
  CSurfaceWriter surfaces;
  for (int i = 0; i < kSurfaces; ++i)
    if (!surfaces.AddTexture("empty")) abort();
  std::vector<unsigned char> bytes;
  std::string error;
  if (!surfaces.Build(bytes, error)) abort();
  CPackWriter pack;
  if (!pack.Add("Data\\Models\\input.srf", bytes.data(), bytes.size())) abort();
  if (!pack.WriteTo(g_folder + "/pack0.pak", error)) abort();
}

// A good animated model of two frames and three materials: inputs whose first
// byte is odd are laid over it behind its header, so that the fuzzer starts
// from files the reader takes.
std::vector<unsigned char> g_template;

void BuildTemplate() {
  SModelData m;
  m.animated = true;
  m.framesPerSecond = 3.0f;
  m.frames.push_back({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}});
  m.frames.push_back({{0, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}, {0, 2, 0}});
  m.texCoords = {{0, 0}, {1, 0}, {1, 1}};
  m.faces = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 1}}, {{0, 4, 1}, {2, 1, 0}}};
  m.materials = {{0, 1}, {1, 2}, {3, 0}};
  m.extra.assign(16, 7);
  std::string error;
  if (!CModelWriter::Build(m, g_template, error)) abort();
}

void CheckAccepted(const CModel& model) {
  if (model.IsEmpty() || model.GetMaterialCount() > CModel::kMaxMaterials || model.GetFrameCount() == 0)
    abort();
  for (uint32_t i = 0; i < model.GetFaceCount(); ++i)
    for (int k = 0; k < 3; ++k)
      if (model.GetFaces()[i].vertex[k] >= model.GetVertexCount() ||
          model.GetFaces()[i].texCoord[k] >= model.GetTexCoordCount())
        abort();
  for (uint32_t i = 0; i < model.GetMaterialCount(); ++i) {
    const SMaterialRange& r = model.GetMaterialRanges()[i];
    if (static_cast<uint64_t>(r.first) + r.count > model.GetFaceCount()) abort();
  }
}

void Exercise(CModel& model) {
  float speed = 7.0f;
  for (int frame = 0; frame < 3; ++frame) {
    g_timer.Update(&speed);
    model.Update(frame == 1 ? CFrustum() : g_view);
    model.Draw(SVector3(0.5f, -3.0f, 1.0f), false);
    model.Draw(SVector3(0.5f, -3.0f, 1.0f), true);
    speed = -speed * 3.0f;
  }
  model.ApplyTransform(SMatrix4::RotationZ(0.5f));
  model.Update(g_view);
  model.DrawFaceEdges();
  model.DrawFaceNormals();
  model.DrawOctreeNodes();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_folder = os::MakeTemporaryFolder("fuzz_model-");
  if (g_folder.empty()) std::abort();
  std::atexit([] {
    g_model.Reset();
    g_copy.Reset();
    g_shaders.Shutdown();
    g_files.Shutdown();
    g_memory.Release();
    os::RemoveFolderTree(g_folder);
  });
  g_memory.Initialise(&g_messages);
  WriteThemePack();
  BuildTemplate();
  g_files.Initialise(&g_messages, &g_memory, g_folder.c_str());
  g_timer.SetClockSource(&g_clock);
  g_timer.Initialise();
  g_shaders.Initialise({&g_messages, &g_memory, &g_files, &g_timer}, nullptr, nullptr, &g_textureCalls);
  g_builder.Initialise(&g_messages, &g_memory);
  g_model.SetCalls(&g_calls);
  g_copy.SetCalls(&g_calls);
  SCamera camera;
  camera.width = 800;
  camera.height = 600;
  camera.SetPitch(1.5707963f);
  camera.SetPosition(SVector3(0.5f, -3.0f, 1.0f));
  camera.Rebuild();
  g_view.Build(camera.GetProjection(), camera.GetView(SCamera::FullView_));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  std::vector<unsigned char> bytes(data, data + size);
  if (size > 0 && (data[0] & 1)) {
    // The rest of the input changes the template behind its header; the
    // second byte chooses whether the size field follows a longer input.
    bytes = g_template;
    for (size_t i = 2; i < size; ++i) {
      const size_t at = 17 + (i - 2);
      if (at < bytes.size())
        bytes[at] ^= data[i];
      else
        bytes.push_back(data[i]);
    }
    if (size > 1 && (data[1] & 1)) {
      const uint32_t total = static_cast<uint32_t>(bytes.size());
      for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(total >> (8 * i));
    }
  }
  CFile file;
  if (!file.Open(&g_messages, &g_memory, "input.mlf", CFileCore::kModeRead, false,
                 static_cast<int32_t>(bytes.size()), bytes.data()))
    return 0;
  const bool loaded = g_model.LoadFrom(&g_messages, &g_memory, &g_files, &g_timer, &g_shaders, &g_builder,
                                       file, "input.mlf", "Data\\Models\\input.srf");
  if (!loaded) {
    if (!g_model.IsEmpty()) abort();
    return 0;
  }
  CheckAccepted(g_model);
  Exercise(g_model);
  if (!g_copy.CopyFrom(&g_messages, &g_memory, &g_files, &g_timer, &g_shaders, &g_builder, g_model)) abort();
  CheckAccepted(g_copy);
  g_model.Reset();
  Exercise(g_copy);
  g_copy.Reset();
  return 0;
}
