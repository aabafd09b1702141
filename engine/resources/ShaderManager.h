#pragma once
// Turns surfaces into shaders: a slot holding the surface, the texture
// objects of all the frames of its layers and its animation clock. Texture
// objects are shared between shaders by file name and counted; binding a
// shader sets OpenGL up for drawing with its first layer.
#include <cstdint>

#include "engine/resources/EngineServices.h"
#include "engine/resources/Surface.h"
#include "engine/resources/Texture.h"

class CMessageManager;
class CMemoryManager;
class CFileManager;
class CTimer;
class COpenGLSubsystem;
class CImage;
class CFile;

// The runtime state of one shader.
struct SShaderSlot {
  static constexpr int kMaxFrames = 64;
  struct SLayerState {
    int32_t textures[kMaxFrames];  // texture table index of each frame
    int32_t currentFrame;
    int32_t startFrame;
  };
  bool free;
  float time;  // seconds since the shader was created
  SLayerState layers[2];
};

class CShaderManager {
 public:
  static constexpr int kMaxShaders = 2048;
  static constexpr int kMaxTextures = 1024;
  static constexpr int kMaxFrames = SShaderSlot::kMaxFrames;
  static constexpr int32_t kVersion = 100;

  CShaderManager() = default;
  ~CShaderManager() = default;
  CShaderManager(const CShaderManager&) = delete;
  CShaderManager& operator=(const CShaderManager&) = delete;

  // Takes the five tables from the memory manager: all shader slots free, all
  // textures released, reference counts 0. anisotropy is the setting that
  // bound textures are filtered with (the console's r_texture_anisotropy),
  // kept within what the driver allows; none leaves the filter alone. calls
  // none means the real OpenGL.
  void Initialise(const SEngineServices& services, float* anisotropy, COpenGLSubsystem* gl,
                  CTextureCalls* calls = nullptr);
  // Deletes every texture object and gives the tables back; harmless when
  // never initialised.
  void Shutdown();

  // Reads an OVSRF file into surfaces[0 .. required - 1]; what the file lacks
  // (or all of them, when it cannot be read) becomes the "empty" surface.
  bool LoadSurfaces(const char* path, int required, SSurface* surfaces);
  // The same on a file that is open already (the file manager's copy of it, or
  // a block of memory); path names it in the messages.
  bool ReadSurfaces(CFile& file, const char* path, int required, SSurface* surfaces);
  static void MakeDefaultSurface(const char* name, SSurface& surface);

  // A shader for the surface with its textures loaded; its index. A full
  // table is fatal ("Shaders buffer is overflowed").
  int CreateShader(const SSurface& surface);
  // Gives the shader back; an index not in use is ignored.
  void FreeShader(int index);
  // Animates the first layer and binds its current frame.
  void BindShader(int index);
  // Binds one frame of one layer with its wrapping, environment and blending.
  void BindLayer(int index, int layer, int frame);
  // Disables blending and texturing.
  void Unbind();
  // Once a frame: clamps "r_texture_anisotropy" to what the driver allows and
  // advances the clock of every shader.
  void Update();

  // Loads "Data\Textures\<name>" by its extension; the checker image and
  // false when it cannot ("empty" gives the checker image and true).
  bool LoadImage(const char* name, CImage& image);

  // The frame a layer shows after time seconds: frameTime milliseconds per
  // frame from startFrame on, wrapping after frameCount frames.
  static int32_t SelectFrame(float time, int32_t frameTime, int32_t frameCount, int32_t startFrame);

  // Read access for the renderer, tools and tests.
  bool IsInitialised() const { return m_slots != nullptr; }
  bool IsShaderUsed(int index) const;
  // The surface as the shader uses it (after its layer values were made safe).
  const SSurface* GetSurface(int index) const;
  const SShaderSlot* GetSlot(int index) const;
  // Texture table index of one frame of one layer, or -1.
  int32_t GetTextureIndex(int index, int layer, int frame) const;
  const CTexture* GetTexture(int32_t texture) const;
  const char* GetTextureFileName(int32_t texture) const;
  uint32_t GetReferenceCount(int32_t texture) const;
  int GetTexturesInUse() const;

 private:
  void ReadSurfacesOrThrow(CFile& file, const char* path, int required, SSurface* surfaces);
  void LoadLayerTextures(SShaderSlot& slot, SSurfaceLayer& layer, int layerIndex);
  int32_t AcquireTexture(const char* fileName, const SSurfaceLayer& layer);
  void ReleaseTexture(int32_t texture);
  float ClampAnisotropy(float value) const;
  CTextureCalls& Calls() const;

  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  CFileManager* m_files = nullptr;
  CTimer* m_timer = nullptr;
  float* m_anisotropy = nullptr;
  COpenGLSubsystem* m_gl = nullptr;
  CTextureCalls* m_calls = nullptr;
  SSurface* m_surfaces = nullptr;
  SShaderSlot* m_slots = nullptr;
  CTexture* m_textures = nullptr;
  char (*m_textureNames)[256] = nullptr;
  uint32_t* m_referenceCounts = nullptr;
};
