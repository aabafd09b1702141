#pragma once
// What the render-pass tests share: a real OpenGL context (Mesa under an X
// display; the test is skipped without one), the engine's managers from the
// message manager to the scene renderer started by the engine itself, a
// theme pack in a temporary folder holding a white texture and two square
// models (one plain, one whose surface blends), the camera five units in front
// of the origin looking along +Y with +Z up, and one engine frame's update and
// drawing.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/resources/PackWriter.h"
#include "engine/resources/SurfaceWriter.h"
#include "engine/scene/ModelWriter.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/ReadPixel.h"
#include "tests/support/TempDir.h"

namespace renderer_test {

constexpr float kPi = 3.14159265358979f;
constexpr int kWidth = 64;
constexpr int kHeight = 48;

inline SPixel CentrePixel() {
  return ReadPixel(kWidth / 2, kHeight / 2);
}

// The sum of every channel of the whole picture: 0 when nothing was drawn.
inline long PictureSum() {
  std::vector<unsigned char> rgba(static_cast<size_t>(kWidth * kHeight * 4));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  long sum = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
  return sum;
}

// A true-colour TGA, every pixel white.
inline std::string WhiteTga(int width, int height) {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(width);
  bytes[14] = static_cast<char>(height);
  bytes[16] = 24;
  bytes[17] = 0x20;
  bytes.append(static_cast<size_t>(width * height * 3), static_cast<char>(0xFF));
  return bytes;
}

// A square of side 2 in the XZ plane around the origin, its front towards -Y
// (counter-clockwise as the camera sees it).
inline SModelData Square() {
  SModelData data;
  data.frames.push_back({SVector3(-1, 0, -1), SVector3(1, 0, -1), SVector3(1, 0, 1), SVector3(-1, 0, 1)});
  data.faces.push_back(SModelFace{{0, 1, 2}, {0, 1, 2}});
  data.faces.push_back(SModelFace{{0, 2, 3}, {0, 2, 3}});
  data.materials.push_back(SMaterialRange{0, 2});
  data.texCoords = {SVector2{0, 0}, SVector2{1, 0}, SVector2{1, 1}, SVector2{0, 1}};
  return data;
}

// The engine's windows give the cameras their pixel size; here it is the
// test context's.
class CFixedSize final : public CResolutionSource {
 public:
  void GetCurrentSize(int32_t& width, int32_t& height) const override {
    width = kWidth;
    height = kHeight;
  }
};

// A tick count the test moves by hand.
class CHandTicks final : public CTickSource {
 public:
  uint32_t now = 1000;
  uint32_t TickCount() const override { return now; }
};

// Model drawing calls passed on to OpenGL and counted.
class CCountingCalls final : public CModelCalls {
 public:
  int vertices = 0;
  CModelCalls& real = GetModelCalls();
  void Viewport(int32_t x, int32_t y, int32_t w, int32_t h) override { real.Viewport(x, y, w, h); }
  void MatrixMode(EMatrixMode mode) override { real.MatrixMode(mode); }
  void LoadMatrix(const float* matrix) override { real.LoadMatrix(matrix); }
  void Begin(EPrimitive primitive) override { real.Begin(primitive); }
  void Vertex(const SVector3& point) override {
    ++vertices;
    real.Vertex(point);
  }
  void End() override { real.End(); }
  void Colour4(const float* rgba) override { real.Colour4(rgba); }
  void Colour3(float r, float g, float b) override { real.Colour3(r, g, b); }
  void BeginTriangles() override { real.BeginTriangles(); }
  void Normal(const SVector3& normal) override { real.Normal(normal); }
  void TexCoord(const SVector2& coordinate) override { real.TexCoord(coordinate); }
  void PolygonMode(bool lines) override { real.PolygonMode(lines); }
};

class RendererFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = context.Open();
    if (!why.empty()) GTEST_SKIP() << why;
    WritePack();
    const std::string folder = dir.Str();
    engine.Initialise(SEngineParams::SceneOnSurface("Emberlyn", folder.c_str(), &size));
    started = true;

    SCamera* camera = cameras.GetCamera(0);
    camera->SetPitch(kPi / 2);
    camera->SetPosition(SVector3(0, -5, 0));
  }

  void TearDown() override {
    CSceneRenderer::SetTickSource(nullptr);
    if (started) engine.Shutdown();
  }

  void WritePack() {
    CPackWriter pack;
    pack.Add("Data/Textures/white.tga", WhiteTga(2, 2));
    std::vector<unsigned char> bytes;
    std::string error;
    ASSERT_TRUE(CModelWriter::Build(Square(), bytes, error)) << error;
    pack.Add("Data/Models/square.mlf", bytes.data(), bytes.size());
    pack.Add("Data/Models/glass.mlf", bytes.data(), bytes.size());

    CSurfaceWriter plain;
    plain.AddTexture("white.tga");
    ASSERT_TRUE(plain.Build(bytes, error)) << error;
    pack.Add("Data/Models/square.srf", bytes.data(), bytes.size());

    SSurface blended;
    MakeDefaultSurfaceRecord("white.tga", blended);
    blended.layers[0].flags = SurfaceBlend_;
    blended.layers[0].blendSrc = BlendSrcAlpha_;
    blended.layers[0].blendDst = BlendOneMinusSrcAlpha_;
    CSurfaceWriter glass;
    glass.Add(blended);
    ASSERT_TRUE(glass.Build(bytes, error)) << error;
    pack.Add("Data/Models/glass.srf", bytes.data(), bytes.size());
    ASSERT_TRUE(pack.WriteTo(dir / "pack0.pak", error)) << error;
  }

  // A model from the pack in the next free slot, moved to a place and given
  // a colour; its slot.
  int AddModel(const char* file, const SVector3& place, float r, float g, float b, float a = 1.0f) {
    const int slot = models.AllocateModel();
    CModel* model = models.GetModel(slot);
    models.OpenModel(model, file);
    model->ApplyTransform(SMatrix4::Translation(place));
    model->SetColour(r, g, b, a);
    return slot;
  }

  // A sprite group of one sprite with the white texture; its slot.
  int AddSprite(const SVector3& place, float r, float g, float b, float halfSide) {
    const int slot = spriteGroups.CreateGroup();
    SSurface surface;
    MakeDefaultSurfaceRecord("white.tga", surface);
    spriteGroups.GetGroup(slot)->Create(&messages, &memory, &shaders, 4, surface);
    spriteGroups.GetGroup(slot)->AddSprite(place, SVector3(r, g, b), halfSide);
    return slot;
  }

  SModelOptions& Options(int slot) { return models.GetOptions(slot); }

  // The engine's frame from the cameras to the drawing.
  void Frame() {
    cameras.UpdateCameras();
    shaders.Update();
    models.UpdateModels();
    particles.UpdateSystems();
    spriteGroups.Update();
    renderer.SortTransparent();
    renderer.DrawFrame();
  }

  CGLTestContext context;
  CTempDir dir;
  bool started = false;
  CFixedSize size;
  CEngine engine;
  CMessageManager& messages = *engine.GetMessages();
  CMemoryManager& memory = *engine.GetMemory();
  CFileManager& files = *engine.GetFiles();
  CTimer& timer = *engine.GetTimer();
  CConfigManager& config = *engine.GetConfig();
  COpenGLSubsystem& gl = *engine.GetGL();
  CShaderManager& shaders = *engine.GetShaders();
  COctreeBuilder& octrees = *engine.GetOctreeBuilder();
  CCameraManager& cameras = *engine.GetCameras();
  CModelManager& models = *engine.GetModels();
  CSpriteGroupManager& spriteGroups = *engine.GetSpriteGroups();
  CParticleSystemManager& particles = *engine.GetParticleSystems();
  CSceneRenderer& renderer = *engine.GetRenderer();
};

}  // namespace renderer_test
