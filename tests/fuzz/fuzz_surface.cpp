// The input as a surface file (its size field set to the input's size unless
// it begins with 0xFF), read by the engine's reader from memory; every
// surface it gives is then made into a shader (OpenGL calls go nowhere), bound
// over a few frames and freed again.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/resources/File.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/Texture.h"

namespace {

class CNoCalls final : public CTextureCalls {
 public:
  uint32_t GenTexture() override { return ++m_next; }
  void DeleteTexture(uint32_t) override {}
  void BindTexture(uint32_t) override {}
  void TexParameteri(uint32_t, int32_t) override {}
  void TexParameterf(uint32_t, float) override {}
  void TexImage2D(int32_t, int32_t, int32_t width, int32_t height, uint32_t, const void* pixels) override {
    if (width <= 0 || height <= 0 || !pixels) abort();
  }
  void TexEnvMode(int32_t) override {}
  void Enable(uint32_t) override {}
  void Disable(uint32_t) override {}
  void BlendFunc(uint32_t, uint32_t) override {}

 private:
  uint32_t m_next = 0;
};

constexpr int kRequired = 3;

// Never initialised: messages are formatted but no log file is written.
CMessageManager g_messages;
CMemoryManager g_memory;
CNoCalls g_calls;
CShaderManager g_shaders;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_memory.Initialise(&g_messages);
  g_shaders.Initialise({&g_messages, &g_memory}, nullptr, nullptr, &g_calls);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // The size field is made to tell the truth unless the input begins with
  // 0xFF, so that the fuzzer reaches the surfaces behind the header.
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() >= 4 && bytes[0] != 0xFF)
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
  bytes.push_back(0);  // never an empty block
  CFile file;
  try {
    if (!file.Open(&g_messages, &g_memory, "fuzz.srf", CFile::kModeRead, true, static_cast<int32_t>(size),
                   bytes.data()))
      return 0;
  } catch (const SFileErrorExceptionStruct&) {
    return 0;
  }
  SSurface surfaces[kRequired + 1];
  std::memset(surfaces, 0x5A, sizeof(surfaces));
  const bool loaded = g_shaders.ReadSurfaces(file, "fuzz.srf", kRequired, surfaces);
  const unsigned char* guard = reinterpret_cast<const unsigned char*>(&surfaces[kRequired]);
  for (size_t i = 0; i < sizeof(SSurface); ++i)
    if (guard[i] != 0x5A) abort();  // written past the surfaces asked for
  for (int i = 0; i < kRequired; ++i) {
    for (const SSurfaceLayer& layer : surfaces[i].layers)
      if (std::memchr(layer.name, 0, sizeof(layer.name)) == nullptr) abort();
    if (!loaded && std::strcmp(surfaces[i].layers[0].name, "empty") != 0) abort();
  }

  int shaders[kRequired];
  for (int i = 0; i < kRequired; ++i) {
    shaders[i] = g_shaders.CreateShader(surfaces[i]);
    const SSurface* own = g_shaders.GetSurface(shaders[i]);
    if (!own || own->layerCount < 1 || own->layerCount > 2) abort();
    for (int l = 0; l < 2; ++l)
      if (own->layers[l].frameCount < 1 || own->layers[l].frameCount > CShaderManager::kMaxFrames) abort();
    for (int frame = 0; frame < 4; ++frame) {
      g_shaders.BindShader(shaders[i]);
      const int32_t current = g_shaders.GetSlot(shaders[i])->layers[0].currentFrame;
      if (current < 0 || current >= own->layers[0].frameCount) abort();
      g_shaders.BindLayer(shaders[i], 1, frame);
    }
  }
  for (int i = 0; i < kRequired; ++i) g_shaders.FreeShader(shaders[i]);
  if (g_shaders.GetTexturesInUse() != 0) abort();
  return 0;
}
