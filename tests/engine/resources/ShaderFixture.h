#pragma once
// What the shader and texture tests share: surface files built from a short
// description, tiny TGA and JPEG textures, a theme's pack in a temporary
// folder, OpenGL calls that are recorded instead of made, a driver for the
// OpenGL subsystem with chosen extensions and limits, and a clock the test
// moves by hand.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/render/OpenGLDriver.h"
#include "engine/render/OpenGLSubsystem.h"
#include "engine/resources/FileManager.h"
#include "engine/resources/Image.h"
#include "engine/resources/PackWriter.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/Surface.h"
#include "os/Paths.h"
#include "tests/support/StoredMessages.h"
#include "tests/support/TempDir.h"

namespace shader_test {

struct SLayerDesc {
  int32_t flags = 0;
  std::string name = "empty";
  int32_t frameCount = 1;
  int32_t frameTime = 0;
  int32_t wrap = 0;
  int32_t texEnv = 0;
  int32_t blendSrc = 0;
  int32_t blendDst = 0;
};

struct SSurfaceDesc {
  int32_t layerCount = 1;
  SLayerDesc layers[2];
};

inline void AppendInt(std::string& bytes, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}
inline void PutInt(std::string& bytes, size_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

// An OVSRF file of the surfaces; count (when not -1) is written in place of
// the real number of surfaces.
inline std::string SurfaceFile(const std::vector<SSurfaceDesc>& surfaces, int32_t count = -1,
                               int32_t version = 100, const char* magic = "OVSRF") {
  std::string bytes;
  AppendInt(bytes, 0);
  bytes.append(magic, 5);
  AppendInt(bytes, version);
  AppendInt(bytes, count == -1 ? static_cast<int32_t>(surfaces.size()) : count);
  for (const SSurfaceDesc& s : surfaces) {
    AppendInt(bytes, s.layerCount);
    for (const SLayerDesc& l : s.layers) {
      AppendInt(bytes, l.flags);
      bytes += static_cast<char>(l.name.size());
      bytes += l.name;
      for (int32_t v : {l.frameCount, l.frameTime, l.wrap, l.texEnv, l.blendSrc, l.blendDst})
        AppendInt(bytes, v);
    }
  }
  PutInt(bytes, 0, static_cast<int32_t>(bytes.size()));
  return bytes;
}

// A true-colour TGA, top row first, every pixel (r, g, b).
inline std::string TgaFile(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(width & 0xFF);
  bytes[13] = static_cast<char>(width >> 8);
  bytes[14] = static_cast<char>(height & 0xFF);
  bytes[15] = static_cast<char>(height >> 8);
  bytes[16] = 24;
  bytes[17] = 0x20;
  for (int i = 0; i < width * height; ++i) {
    bytes += static_cast<char>(b);
    bytes += static_cast<char>(g);
    bytes += static_cast<char>(r);
  }
  return bytes;
}

// OpenGL calls written down instead of made.
class CRecordingCalls final : public CTextureCalls {
 public:
  struct SUpload {
    uint32_t texture;
    int32_t level, internalFormat, width, height;
    uint32_t format;
    std::vector<unsigned char> firstPixel;
  };
  uint32_t nextName = 1;
  uint32_t bound = 0;
  std::vector<uint32_t> deleted;
  std::vector<SUpload> uploads;
  std::map<uint32_t, int32_t> parameters;  // of the last bound texture and call
  std::map<uint32_t, float> floatParameters;
  std::vector<std::string> state;  // "enable 3553", "blend 768 769", "env 8448", ...

  uint32_t GenTexture() override { return nextName++; }
  void DeleteTexture(uint32_t name) override { deleted.push_back(name); }
  void BindTexture(uint32_t name) override {
    bound = name;
    state.push_back("bind " + std::to_string(name));
  }
  void TexParameteri(uint32_t parameter, int32_t value) override { parameters[parameter] = value; }
  void TexParameterf(uint32_t parameter, float value) override { floatParameters[parameter] = value; }
  void TexImage2D(int32_t level, int32_t internalFormat, int32_t width, int32_t height, uint32_t format,
                  const void* pixels) override {
    const auto* p = static_cast<const unsigned char*>(pixels);
    uploads.push_back({bound, level, internalFormat, width, height, format,
                       std::vector<unsigned char>(p, p + internalFormat)});
  }
  void TexEnvMode(int32_t mode) override { state.push_back("env " + std::to_string(mode)); }
  void Enable(uint32_t capability) override { state.push_back("enable " + std::to_string(capability)); }
  void Disable(uint32_t capability) override { state.push_back("disable " + std::to_string(capability)); }
  void BlendFunc(uint32_t source, uint32_t destination) override {
    state.push_back("blend " + std::to_string(source) + " " + std::to_string(destination));
  }
};

inline void NoEntryPoint() {}

// A driver for the OpenGL subsystem's start-up with the extensions and limits
// a test chooses; the real OpenGL calls of textures are not affected.
class CChosenDriver final : public COpenGLDriver {
 public:
  std::string extensions =
      "GL_ARB_multitexture GL_ARB_texture_border_clamp GL_EXT_texture_filter_anisotropic "
      "GL_SGIS_generate_mipmap ";
  int32_t maxTextureSize = 2048;
  int32_t maxAnisotropy = 8;

  const char* GetString(EString which) override { return which == Extensions_ ? extensions.c_str() : "test"; }
  os::EGLWindowSystem GetWindowSystem() override { return os::EGLWindowSystem::GLX; }
  const char* GetWindowSystemExtensions() override { return "GLX_EXT_swap_control "; }
  os::SSwapControlExtension GetSwapControl(os::EGLWindowSystem s, const char* e) override {
    return os::SwapControlExtension(s, e);
  }
  os::GLProc GetProcAddress(const char*) override { return &NoEntryPoint; }
  int32_t GetInteger(ELimit which) override {
    return which == MaxTextureSize_ ? maxTextureSize : (which == MaxAnisotropy_ ? maxAnisotropy : 4);
  }
  EError GetError() override { return NoError_; }
  void SetInitialState(bool) override {}
  void Begin2D() override {}
};

class CHandClock final : public CClockSource {
 public:
  int64_t now = 0;
  int64_t Counter() const override { return now; }
  int64_t Frequency() const override { return 1000000; }  // microseconds
};

// Messages logged into a temporary folder that also holds the theme's pack.
class ShaderTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    messages.Initialise(dir.Str().c_str(), "shaders");
    memory.Initialise(&messages);
  }
  void TearDown() override {
    files.Shutdown();
    memory.Release();
    messages.Shutdown();
  }

  // Writes pack0.pak of the entries and opens the file manager on it.
  void StartFiles(const std::vector<std::pair<std::string, std::string>>& entries) {
    CPackWriter writer;
    for (const auto& e : entries) EXPECT_TRUE(writer.Add(e.first, e.second));
    std::vector<unsigned char> bytes;
    std::string error;
    ASSERT_TRUE(writer.Build(bytes, error)) << error;
    WriteWholeFile(dir / "pack0.pak", std::string(bytes.begin(), bytes.end()));
    files.Initialise(&messages, &memory, dir.Str().c_str());
  }

  // The texts of the errors (or warnings) logged since the start, without
  // the word in front and the exclamation mark behind.
  std::vector<std::string> Errors(int kind = CMessageManager::Error_) const {
    return StoredTexts(messages, kind);
  }
  bool Logged(const std::string& part) const { return StoredContains(messages, part); }

  CTempDir dir;
  CMessageManager messages;
  CMemoryManager memory;
  CFileManager files;
};

// The bytes of a small JPEG of one colour, written with the engine's writer.
inline std::string JpegFile(CMessageManager& messages, CMemoryManager& memory, const CTempDir& dir, int width,
                            int height, unsigned char grey) {
  CImage image;
  image.Allocate(&messages, &memory, width, height, 24);
  std::memset(image.GetPixels(), grey, static_cast<size_t>(image.GetByteCount()));
  const std::string path = dir / "made.jpg";
  EXPECT_TRUE(SaveJPEG(&messages, &memory, nullptr, path.c_str(), image));
  return ReadWholeFile(path);
}

}  // namespace shader_test
