#pragma once
// What the model and octree tests share: a theme's pack in a temporary
// folder, the managers a model needs (shaders on recorded texture calls, no
// rendering context), a camera looking along +Y, a clock the test moves by
// hand, drawing calls written down instead of made, and small model files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/render/Camera.h"
#include "engine/resources/FileManager.h"
#include "engine/resources/PackWriter.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/SurfaceWriter.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Model.h"
#include "engine/scene/ModelManager.h"
#include "engine/scene/ModelWriter.h"
#include "engine/scene/Octree.h"
#include "tests/support/StoredMessages.h"
#include "tests/support/TempDir.h"

namespace model_test {

constexpr float kHalfPi = 1.57079632679f;

// Drawing calls written down: every batch with its primitive and vertices.
class CRecordingModelCalls final : public CModelCalls {
 public:
  struct SBatch {
    std::string kind;  // "triangles", "lines", "strip"
    std::vector<SVector3> vertices;
    std::vector<SVector2> texCoords;
    int normals = 0;
  };
  std::vector<SBatch> batches;
  std::vector<std::string> state;  // "colour4 ...", "colour3 ...", "polygon lines", "polygon fill"
  bool open = false;

  void Viewport(int32_t, int32_t, int32_t, int32_t) override {}
  void MatrixMode(EMatrixMode) override {}
  void LoadMatrix(const float*) override {}
  void Begin(EPrimitive primitive) override { Start(primitive == Lines_ ? "lines" : "strip"); }
  void BeginTriangles() override { Start("triangles"); }
  void Vertex(const SVector3& p) override {
    EXPECT_TRUE(open) << "a vertex outside glBegin";
    if (open) batches.back().vertices.push_back(p);
  }
  void TexCoord(const SVector2& t) override {
    if (open) batches.back().texCoords.push_back(t);
  }
  void Normal(const SVector3&) override {
    if (open) ++batches.back().normals;
  }
  void End() override {
    EXPECT_TRUE(open) << "glEnd without glBegin";
    open = false;
  }
  void Colour4(const float* c) override {
    state.push_back("colour4 " + Text(c[0]) + " " + Text(c[1]) + " " + Text(c[2]) + " " + Text(c[3]));
  }
  void Colour3(float r, float g, float b) override {
    state.push_back("colour3 " + Text(r) + " " + Text(g) + " " + Text(b));
  }
  void PolygonMode(bool lines) override { state.push_back(lines ? "polygon lines" : "polygon fill"); }

  void Clear() {
    batches.clear();
    state.clear();
  }
  int VertexCount(const std::string& kind) const {
    int n = 0;
    for (const SBatch& b : batches)
      if (b.kind == kind) n += static_cast<int>(b.vertices.size());
    return n;
  }

 private:
  void Start(const char* kind) {
    EXPECT_FALSE(open) << "glBegin inside glBegin";
    open = true;
    batches.push_back(SBatch{kind, {}, {}, 0});
  }
  static std::string Text(float v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(v));
    return text;
  }
};

class CFixedWindow final : public CResolutionSource {
 public:
  void GetCurrentSize(int32_t& w, int32_t& h) const override {
    w = 800;
    h = 600;
  }
};

class CHandClock final : public CClockSource {
 public:
  int64_t now = 0;
  int64_t Counter() const override { return now; }
  int64_t Frequency() const override { return 1000000; }  // microseconds
};

// A flat square of two faces in the plane y = 0 around (cx, cz), texture
// coordinates 0..1, one material.
inline SModelData Square(float cx = 0.0f, float cz = 0.0f, float half = 0.5f) {
  SModelData m;
  m.frames.push_back({{cx - half, 0, cz - half},
                      {cx + half, 0, cz - half},
                      {cx + half, 0, cz + half},
                      {cx - half, 0, cz + half}});
  m.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m.faces = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 3}}};
  m.materials = {{0, 2}};
  return m;
}

inline std::string Bytes(const SModelData& model) {
  std::vector<unsigned char> bytes;
  std::string error;
  EXPECT_TRUE(CModelWriter::Build(model, bytes, error)) << error;
  return std::string(bytes.begin(), bytes.end());
}

// A surface file of count one-layer surfaces showing "empty".
inline std::string EmptySurfaces(int count) {
  CSurfaceWriter writer;
  for (int i = 0; i < count; ++i) EXPECT_TRUE(writer.AddTexture("empty"));
  std::vector<unsigned char> bytes;
  std::string error;
  EXPECT_TRUE(writer.Build(bytes, error)) << error;
  return std::string(bytes.begin(), bytes.end());
}

class ModelTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    messages.Initialise(dir.Str().c_str(), "models");
    memory.Initialise(&messages);
    clock.now = 1000000;
    timer.SetClockSource(&clock);
    timer.Initialise();
    cameras.Initialise(&messages, &memory, &window);
    // The current camera at the origin looking along +Y, Z up.
    SCamera* camera = cameras.GetCamera(0);
    camera->SetPitch(kHalfPi);
    cameras.UpdateCameras();
    builder.Initialise(&messages, &memory);
  }
  void TearDown() override {
    models.Shutdown();
    shaders.Shutdown();
    cameras.Shutdown();
    files.Shutdown();
    memory.Release();
    messages.Shutdown();
  }

  // Writes pack0.pak of the entries and starts the file, shader and model
  // managers on it.
  void Start(const std::vector<std::pair<std::string, std::string>>& entries = {}) {
    CPackWriter writer;
    for (const auto& e : entries) EXPECT_TRUE(writer.Add(e.first, e.second));
    std::string error;
    ASSERT_TRUE(writer.WriteTo(dir / "pack0.pak", error)) << error;
    files.Initialise(&messages, &memory, dir.Str().c_str());
    shaders.Initialise({&messages, &memory, &files, &timer}, nullptr, nullptr, &textureCalls);
    models.Initialise({&messages, &memory, &files, &timer}, &cameras, &shaders, &builder, &calls);
  }
  // A model file and its surface file in the pack, by the model's name.
  static std::vector<std::pair<std::string, std::string>> Entry(const std::string& name,
                                                                const std::string& bytes, int surfaces = 1) {
    std::string srf = name.substr(0, name.size() - 3) + "srf";
    return {{"Data\\Models\\" + name, bytes}, {"Data\\Models\\" + srf, EmptySurfaces(surfaces)}};
  }

  // Opens a model into a new slot; its slot number.
  int Open(const char* name) {
    const int slot = models.AllocateModel();
    models.OpenModel(models.GetModel(slot), name);
    return slot;
  }
  // Moves the clock on by one frame of seconds (at most 0.1) times speed.
  void Tick(double seconds, float speed = 1.0f) {
    clock.now += static_cast<int64_t>(seconds * 1000000.0 + 0.5);
    timer.Update(&speed);
  }

  // The error texts logged since the start, without the word in front and
  // the exclamation mark behind.
  std::vector<std::string> Errors() const { return StoredTexts(messages, CMessageManager::Error_); }
  bool Logged(const std::string& part) const { return StoredContains(messages, part); }

  CTempDir dir;
  CMessageManager messages;
  CMemoryManager memory;
  CFileManager files;
  CHandClock clock;
  CTimer timer;
  CFixedWindow window;
  CCameraManager cameras;
  CNumberedTextureCalls textureCalls;
  CShaderManager shaders;
  COctreeBuilder builder;
  CRecordingModelCalls calls;
  CModelManager models;
};

}  // namespace model_test
