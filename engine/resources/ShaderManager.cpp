// The shader manager: surface files, shaders with their animated textures,
// texture objects shared by file name, and the OpenGL state of a binding.
#include "engine/resources/ShaderManager.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/Exceptions.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/render/Math.h"
#include "engine/render/OpenGLSubsystem.h"
#include "engine/resources/File.h"
#include "engine/resources/FileManager.h"
#include "engine/resources/Image.h"
#include "shared/base/LittleEndian.h"
#include "shared/base/Text.h"

namespace {

constexpr char kMagic[5] = {'O', 'V', 'S', 'R', 'F'};
// Four bytes of size, the five-byte tag and four bytes of version.
constexpr int kHeaderSize = 13;

// OpenGL's factor for each code of a surface file.
constexpr uint32_t kBlendFactors[BlendCodeCount_] = {GL_ZERO,
                                                     GL_ONE,
                                                     GL_DST_COLOR,
                                                     GL_ONE_MINUS_DST_COLOR,
                                                     GL_SRC_ALPHA,
                                                     GL_ONE_MINUS_SRC_ALPHA,
                                                     GL_DST_ALPHA,
                                                     GL_ONE_MINUS_DST_ALPHA,
                                                     GL_SRC_ALPHA_SATURATE,
                                                     GL_SRC_COLOR,
                                                     GL_ONE_MINUS_SRC_COLOR};

// A code outside the table blends like OpenGL's own default: the source
// replaces what is drawn (GL_ONE, GL_ZERO).
uint32_t BlendFactor(int32_t code, uint32_t fallback) {
  return code >= 0 && code < BlendCodeCount_ ? kBlendFactors[code] : fallback;
}

bool SameIgnoringCase(const char* a, const char* b) {
  return ascii::EqualsIgnoreCase(a, b);
}

[[noreturn]] void ThrowFileError(const char* text) {
  throw MakeExceptionRecord<SFileErrorExceptionStruct>(text);
}

// A read that returns false becomes the same exception that ReadSurfaces catches, so the code that
// parses layers needs no checks of its own.
int32_t ReadInt32(CFile& file) {
  unsigned char bytes[4] = {0, 0, 0, 0};
  if (!file.Read(bytes, 4)) ThrowFileError("Failed to read file");
  return le::GetI32(bytes);
}

// The fixed corrections that certain texture names get whatever their file says.
void ApplyPatches(SSurfaceLayer& layer, int32_t surfaceCount) {
  static const char* const kBlendedNames[] = {"\\leaf.tga",
                                              "\\le1.tga",
                                              "\\le2.tga",
                                              "\\le3.tga",
                                              "\\Object05LightingMap.tga",
                                              "\\Rectangle03CompleteMap.tga"};
  const auto alphaBlend = [&layer]() {
    layer.flags |= SurfaceBlend_;
    layer.blendSrc = BlendSrcAlpha_;
    layer.blendDst = BlendOneMinusSrcAlpha_;
  };
  for (const char* name : kBlendedNames)
    if (SameIgnoringCase(layer.name, name)) alphaBlend();
  // surfaceCount is the number of shaders in the whole file, so in a file of exactly two every
  // layer is alpha blended. The fire corrections run afterwards and replace these blend codes.
  if (surfaceCount == 2) alphaBlend();
  const auto fire = [&layer](int32_t frames, int32_t milliseconds) {
    layer.frameCount = frames;
    layer.frameTime = milliseconds;
    layer.flags |= SurfaceBlend_;
    layer.blendSrc = BlendSrcColor_;
    layer.blendDst = BlendOneMinusSrcColor_;
    layer.wrap = 1;
  };
  // Fifteen frames of 50 ms loop in 0.75 s; the 59 frames of 60 ms below loop in 3.54 s. Both
  // counts exceed ten, so LoadLayerTextures replaces two digits of the name.
  if (SameIgnoringCase(layer.name, "Fire\\flame00.jpg")) fire(15, 50);
  if (SameIgnoringCase(layer.name, "Fire\\flameB00.jpg")) fire(59, 60);
  if (SameIgnoringCase(layer.name, "\\ASHSEN_2.jpg") || SameIgnoringCase(layer.name, "\\TREEBARK2.JPG"))
    layer.wrap = 1;
}

// The fields are read one by one in the order they lie in the file, so the struct's padding does
// not matter. Changing this order changes the format.
void ReadLayer(CFile& file, SSurfaceLayer& layer) {
  layer.flags = ReadInt32(file);
  if (!file.ReadNameTable(&layer.name, 1)) ThrowFileError("Failed to read file");
  layer.name[sizeof(layer.name) - 1] = 0;
  layer.frameCount = ReadInt32(file);
  layer.frameTime = ReadInt32(file);
  layer.wrap = ReadInt32(file);
  layer.texEnv = ReadInt32(file);
  layer.blendSrc = ReadInt32(file);
  layer.blendDst = ReadInt32(file);
}

// Makes a layer's values safe to animate with: at least one and at most 64
// frames, and a layer without a positive frame time is still.
void SanitiseLayer(SSurfaceLayer& layer) {
  // Repeated here because CreateShader takes a surface from any caller, not just one that
  // ReadLayer has terminated, and LoadLayerTextures measures the name with strlen.
  layer.name[sizeof(layer.name) - 1] = 0;
  if (layer.frameCount < 1) layer.frameCount = 1;
  if (layer.frameCount > CShaderManager::kMaxFrames) layer.frameCount = CShaderManager::kMaxFrames;
  if (layer.frameTime <= 0) layer.frameCount = 1;
}

}  // namespace

void CShaderManager::Initialise(const SEngineServices& services, float* anisotropy, COpenGLSubsystem* gl,
                                CTextureCalls* calls) {
  // Tables of an earlier call go back to the old manager before m_memory is overwritten.
  Shutdown();
  CMemoryManager* memory = services.memory;
  m_messages = services.messages;
  m_memory = memory;
  m_files = services.files;
  m_timer = services.timer;
  m_anisotropy = anisotropy;
  m_gl = gl;
  m_calls = calls;
  m_surfaces =
      static_cast<SSurface*>(memory->Allocate(static_cast<int32_t>(sizeof(SSurface) * kMaxShaders), false));
  m_slots = static_cast<SShaderSlot*>(
      memory->Allocate(static_cast<int32_t>(sizeof(SShaderSlot) * kMaxShaders), false));
  m_textures =
      static_cast<CTexture*>(memory->Allocate(static_cast<int32_t>(sizeof(CTexture) * kMaxTextures), false));
  m_textureNames = static_cast<char(*)[256]>(memory->Allocate(256 * kMaxTextures, false));
  m_referenceCounts =
      static_cast<uint32_t*>(memory->Allocate(static_cast<int32_t>(sizeof(uint32_t) * kMaxTextures), false));
  // The blocks come without constructed objects, so each slot is filled here. The zeroed slot
  // would read as used, which is why free is set after the memset.
  for (int i = 0; i < kMaxShaders; ++i) {
    MakeDefaultSurface("empty", m_surfaces[i]);
    std::memset(&m_slots[i], 0, sizeof(SShaderSlot));
    m_slots[i].free = true;
  }
  for (int i = 0; i < kMaxTextures; ++i) {
    // Constructed in place in the raw block; Shutdown calls the matching destructor by hand before
    // it frees the block.
    new (&m_textures[i]) CTexture();
    m_textureNames[i][0] = 0;
    m_referenceCounts[i] = 0;
  }
}

void CShaderManager::Shutdown() {
  // m_slots tells whether the tables exist, so a call before Initialise or a second Shutdown does
  // nothing.
  if (!m_slots) return;
  for (int i = 0; i < kMaxTextures; ++i) {
    m_textures[i].Delete();
    m_textures[i].~CTexture();
  }
  m_memory->Free(m_surfaces);
  m_memory->Free(m_slots);
  m_memory->Free(m_textures);
  m_memory->Free(m_textureNames);
  m_memory->Free(m_referenceCounts);
  m_surfaces = nullptr;
  m_slots = nullptr;
  m_textures = nullptr;
  m_textureNames = nullptr;
  m_referenceCounts = nullptr;
}

// 1 ... the driver's maximum; a value that is not a number counts as 1.
float CShaderManager::ClampAnisotropy(float value) const {
  const int32_t driverMaximum = m_gl ? m_gl->GetMaxAnisotropy() : 1;
  const float maximum = static_cast<float>(driverMaximum < 1 ? 1 : driverMaximum);
  // Every comparison with NaN is false, so the negated test catches it; value < 1.0f would let NaN
  // through to the driver.
  if (!(value >= 1.0f)) return 1.0f;
  return value > maximum ? maximum : value;
}

CTextureCalls& CShaderManager::Calls() const {
  return m_calls ? *m_calls : GetTextureCalls();
}

void CShaderManager::MakeDefaultSurface(const char* name, SSurface& surface) {
  MakeDefaultSurfaceRecord(name, surface);
}

bool CShaderManager::LoadSurfaces(const char* path, int required, SSurface* surfaces) {
  // Without an array nothing is required, which keeps the loops that fill in defaults from writing
  // through a null pointer.
  if (!surfaces || required < 0) required = 0;
  CFile file;
  try {
    m_files->OpenFile(file, path, CFileCore::kModeRead, true);
  } catch (const SFileErrorExceptionStruct& error) {
    m_messages->Error("%s", error.message);
    for (int i = 0; i < required; ++i) MakeDefaultSurface("empty", surfaces[i]);
    return false;
  }
  return ReadSurfaces(file, path, required, surfaces);
}

// Takes a file that is already open and closes it on success and on a file error alike. After such
// an error all required surfaces are defaults, including those that had been read before it.
bool CShaderManager::ReadSurfaces(CFile& file, const char* path, int required, SSurface* surfaces) {
  if (!surfaces || required < 0) required = 0;
  try {
    ReadSurfacesOrThrow(file, path, required, surfaces);
  } catch (const SFileErrorExceptionStruct& error) {
    file.Close();
    m_messages->Error("%s", error.message);
    for (int i = 0; i < required; ++i) MakeDefaultSurface("empty", surfaces[i]);
    return false;
  }
  file.Close();
  return true;
}

void CShaderManager::ReadSurfacesOrThrow(CFile& file, const char* path, int required, SSurface* surfaces) {
  char text[256];
  unsigned char header[kHeaderSize];
  if (!file.Read(header, kHeaderSize)) ThrowFileError("Failed to read file");
  const int32_t size = le::GetI32(header);
  const int32_t version = le::GetI32(header + 9);
  // The stored size must equal the real one, so a truncated file is refused before any surface is
  // parsed. The text thrown here is what ReadSurfaces logs.
  if (std::memcmp(header + 4, kMagic, sizeof(kMagic)) != 0 || size != file.GetSize()) {
    std::snprintf(text, sizeof(text), "Incorrect %s file format", path);
    ThrowFileError(text);
  }
  if (version != kVersion) {
    std::snprintf(text, sizeof(text), "Incorrect %s format version, current is %d", path, kVersion);
    ThrowFileError(text);
  }

  const int32_t count = ReadInt32(file);
  // Too few shaders is reported but is not a failure: those present are kept and the last loop
  // fills the rest with defaults.
  if (count < required) m_messages->Error("%s does not contain required amount of shaders", path);
  // Surfaces beyond required are still read and then dropped, so a file that ends early fails even
  // when the missing part was not wanted.
  for (int32_t i = 0; i < count; ++i) {
    SSurface surface;
    std::memset(&surface, 0, sizeof(surface));
    surface.layerCount = ReadInt32(file);
    // The file holds a record for every element of layers whatever layerCount says. Skipping an
    // unused one would put all later reads at the wrong place.
    for (SSurfaceLayer& layer : surface.layers) {
      ReadLayer(file, layer);
      ApplyPatches(layer, count);
    }
    if (i < required) surfaces[i] = surface;
  }
  // A negative count reads nothing, so filling starts at 0 rather than at a negative index.
  for (int32_t i = count < 0 ? 0 : count; i < required; ++i) MakeDefaultSurface("empty", surfaces[i]);
}

// Takes the first free slot and returns its index, which addresses both m_slots and m_surfaces.
// The surface is copied, so the caller's own may change or go away afterwards. FreeShader gives
// the slot and its texture references back.
int CShaderManager::CreateShader(const SSurface& surface) {
  int index = -1;
  for (int i = 0; i < kMaxShaders; ++i) {
    if (m_slots[i].free) {
      index = i;
      break;
    }
  }
  if (index < 0) m_messages->Fatal("Shaders buffer is overflowed");

  SShaderSlot& slot = m_slots[index];
  std::memset(&slot, 0, sizeof(slot));
  // Zero is a valid texture index, so the cleared entries are set to -1, which ReleaseTexture and
  // BindLayer skip.
  for (SShaderSlot::SLayerState& state : slot.layers)
    for (int32_t& texture : state.textures) texture = -1;
  slot.free = false;
  slot.time = 0.0f;

  SSurface& own = m_surfaces[index];
  own = surface;
  // FreeShader and BindLayer trust the stored count as the bound of the two-element arrays, so it
  // is forced into 1 to 2 here.
  if (own.layerCount < 1) own.layerCount = 1;
  if (own.layerCount > 2) own.layerCount = 2;
  for (SSurfaceLayer& layer : own.layers) SanitiseLayer(layer);
  // The stored copy is passed, not the argument, because LoadLayerTextures may lower its
  // frameCount and FreeShader must later see that value.
  for (int l = 0; l < own.layerCount; ++l) LoadLayerTextures(slot, own.layers[l], l);
  return index;
}

// Picks the layer's start frame, then acquires one texture reference for each frame. Expects a
// layer that SanitiseLayer has been through: a terminated name and a frame count that fits
// state.textures.
void CShaderManager::LoadLayerTextures(SShaderSlot& slot, SSurfaceLayer& layer, int layerIndex) {
  SShaderSlot::SLayerState& state = slot.layers[layerIndex];
  const size_t length = std::strlen(layer.name);
  size_t digits = 0;
  if (layer.frameCount != 1) {
    // The frame digits sit in front of the four-character extension: one
    // digit for up to ten frames, two for more. Whatever stands there is
    // replaced; only a name too short to hold them stays a still.
    digits = layer.frameCount <= 10 ? 1 : 2;
    // With twelve frames "a.jpg" has 5 characters where 2 + 4 are needed, so it becomes a still.
    // The digits value no longer matters then, as it is used only when frameCount is not 1.
    if (length < digits + 4) {
      m_messages->Warning("Texture %s has no frame number, it is shown as a still", layer.name);
      layer.frameCount = 1;
    }
  }

  // Every layer draws its start frame, a still one too (it gets 0), so the
  // C library's sequence stays where the other users of it expect it.
  const int32_t start = static_cast<int32_t>(RandomBetween(0.0f, static_cast<float>(layer.frameCount - 1)));
  // Keeps the start frame within 0 to frameCount - 1, whatever the conversion from float gives.
  state.startFrame = start < 0 ? 0 : (start >= layer.frameCount ? layer.frameCount - 1 : start);
  state.currentFrame = state.startFrame;

  for (int32_t k = 0; k < layer.frameCount; ++k) {
    // Frame k's name: the layer's name with its frame digits replaced by k,
    // written with as many digits (the name keeps its length).
    char fileName[256];
    // The extra byte copies the terminator.
    std::memcpy(fileName, layer.name, length + 1);
    if (layer.frameCount != 1) {
      // "Fire\flame00.jpg" has 16 characters, so with two digits writing starts at index 16 - 4 -
      // 2 = 10, the first zero. Frame 7 gives "Fire\flame07.jpg" and frame 12 "Fire\flame12.jpg".
      char* at = fileName + length - 4 - digits;
      if (digits == 2) *at++ = static_cast<char>('0' + k / 10);
      *at = static_cast<char>('0' + k % 10);
    }
    state.textures[k] = AcquireTexture(fileName, layer);
  }
}

// Returns the index of a texture for fileName with one reference added, to be given back by
// ReleaseTexture. A name already loaded is shared as it is: the depth and mipmap flags of the
// later layer have no effect, because those of the first layer shaped the texture.
int32_t CShaderManager::AcquireTexture(const char* fileName, const SSurfaceLayer& layer) {
  for (int32_t t = 0; t < kMaxTextures; ++t) {
    if (!m_textures[t].IsReleased() && SameIgnoringCase(m_textureNames[t], fileName)) {
      ++m_referenceCounts[t];
      return t;
    }
  }
  int32_t texture = -1;
  for (int32_t t = 0; t < kMaxTextures; ++t) {
    if (m_textures[t].IsReleased()) {
      texture = t;
      break;
    }
  }
  if (texture < 0) m_messages->Fatal("Textures buffer is overflowed");

  CImage image;
  // The result is not needed, since a failed load leaves the default image. The texture is then
  // created from that and stored under the requested name, so later layers naming the same file
  // share it.
  LoadImage(fileName, image);
  // The first flag set wins, in the order 8, 24, 32; with none the image keeps its own depth.
  if (layer.flags & SurfaceTo8Bits_)
    image.ConvertBpp(8, nullptr);
  else if (layer.flags & SurfaceTo24Bits_)
    image.ConvertBpp(24, nullptr);
  else if (layer.flags & SurfaceTo32Bits_)
    image.ConvertBpp(32, nullptr);
  std::snprintf(m_textureNames[texture], 256, "%s", fileName);
  m_referenceCounts[texture] = 1;
  m_textures[texture].Create(m_messages, m_memory, m_gl, image, (layer.flags & SurfaceMipmaps_) != 0,
                             m_calls);
  image.Clear();
  return texture;
}

// Drops one reference and deletes the texture with the last one. An index out of range, such as
// the -1 of an unused frame, is ignored.
void CShaderManager::ReleaseTexture(int32_t texture) {
  if (texture < 0 || texture >= kMaxTextures) return;
  if (m_referenceCounts[texture] < 2) {
    m_textures[texture].Delete();
    m_textureNames[texture][0] = 0;
  }
  // The count is unsigned, so it is not lowered from 0, where it would wrap to a huge value.
  if (m_referenceCounts[texture] > 0) --m_referenceCounts[texture];
}

void CShaderManager::FreeShader(int index) {
  if (!IsShaderUsed(index)) return;
  SShaderSlot& slot = m_slots[index];
  const SSurface& surface = m_surfaces[index];
  // Gives back exactly the references that LoadLayerTextures took, because both go by the layer
  // and frame counts of the stored surface.
  for (int l = 0; l < surface.layerCount; ++l)
    for (int32_t k = 0; k < surface.layers[l].frameCount; ++k) ReleaseTexture(slot.layers[l].textures[k]);
  std::memset(&slot, 0, sizeof(slot));
  slot.free = true;
  // Must follow the release loop: surface refers to this same record, and resetting it earlier
  // would lose the counts.
  MakeDefaultSurface("empty", m_surfaces[index]);
}

// Steps on from startFrame by the number of whole frame times elapsed, wrapping round. At 1.03 s
// with 50 ms frames 20 have passed; of 15 frames that leaves 5, and from start frame 12 it gives
// 17, which wraps to 2.
int32_t CShaderManager::SelectFrame(float time, int32_t frameTime, int32_t frameCount, int32_t startFrame) {
  if (frameCount <= 1) return 0;
  int64_t frame = startFrame;
  // Without a positive time or frame time the start frame stands still. A NaN time fails the test
  // too, so it is not converted to an integer.
  if (frameTime > 0 && time > 0.0f) {
    const double elapsed = std::floor(static_cast<double>(time) / (frameTime * 0.001));
    // The remainder is taken while still a double, so a very large time cannot overflow the
    // conversion to an integer.
    frame += static_cast<int64_t>(std::fmod(elapsed, static_cast<double>(frameCount)));
  }
  frame %= frameCount;
  // The remainder keeps the sign of its left operand, so a negative start frame is lifted back
  // into range: -1 of 15 becomes 14.
  if (frame < 0) frame += frameCount;
  return static_cast<int32_t>(frame);
}

// Binds the first layer only, at the frame its running time selects, and records that frame in
// currentFrame. A second layer has to be bound through BindLayer with a frame chosen by the
// caller.
void CShaderManager::BindShader(int index) {
  if (!IsShaderUsed(index)) return;
  SShaderSlot& slot = m_slots[index];
  const SSurfaceLayer& layer = m_surfaces[index].layers[0];
  int32_t frame = 0;
  if (layer.frameCount != 1)
    frame = SelectFrame(slot.time, layer.frameTime, layer.frameCount, slot.layers[0].startFrame);
  slot.layers[0].currentFrame = frame;
  BindLayer(index, 0, frame);
}

// An unused shader, a layer it does not have or a frame out of range returns before the first
// OpenGL call, leaving the previous binding in force.
void CShaderManager::BindLayer(int index, int layer, int frame) {
  if (!IsShaderUsed(index)) return;
  const SSurface& surface = m_surfaces[index];
  if (layer < 0 || layer >= surface.layerCount) return;
  const SSurfaceLayer& own = surface.layers[layer];
  if (frame < 0 || frame >= own.frameCount) return;
  CTextureCalls& c = Calls();
  c.Enable(GL_TEXTURE_2D);
  // Blending is switched off first so that a blended shader bound earlier does not affect a layer
  // without the blend flag.
  c.Disable(GL_BLEND);
  const int32_t texture = m_slots[index].layers[layer].textures[frame];
  if (texture >= 0 && texture < kMaxTextures) m_textures[texture].Bind();

  // Only 1 repeats; any other code clamps.
  const bool borderClamp = m_gl && m_gl->HasBorderClamp();
  const int32_t wrap = own.wrap == 1 ? GL_REPEAT : (borderClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP);
  // These parameters belong to the texture currently bound, so they must come after Bind. They are
  // set at each binding because layers with different wrap codes can share one texture.
  c.TexParameteri(GL_TEXTURE_WRAP_S, wrap);
  c.TexParameteri(GL_TEXTURE_WRAP_T, wrap);
  // Any other code leaves the texture environment as the previous binding set it.
  if (own.texEnv == 0) c.TexEnvMode(GL_MODULATE);
  if (own.flags & SurfaceBlend_) {
    c.Enable(GL_BLEND);
    c.BlendFunc(BlendFactor(own.blendSrc, GL_ONE), BlendFactor(own.blendDst, GL_ZERO));
  }
  // The setting is read through the pointer at each binding, so a changed value takes effect
  // without reloading textures.
  if (m_gl && m_gl->HasAnisotropicFilter() && m_anisotropy)
    c.TexParameterf(GL_TEXTURE_MAX_ANISOTROPY_EXT, ClampAnisotropy(*m_anisotropy));
}

// Turns off the two capabilities BindLayer can enable; the bound texture and the environment mode
// stay as they are.
void CShaderManager::Unbind() {
  CTextureCalls& c = Calls();
  c.Disable(GL_BLEND);
  c.Disable(GL_TEXTURE_2D);
}

// Meant to run once a frame: each call adds the timer's frame time to every shader in use, bound
// or not. That time is in seconds, as SelectFrame scales the millisecond frame times by 0.001 to
// match it.
void CShaderManager::Update() {
  if (!m_slots) return;
  // The limited value is written back to the shared setting, so its other readers see what is
  // really applied.
  if (m_gl && m_gl->HasAnisotropicFilter() && m_anisotropy) *m_anisotropy = ClampAnisotropy(*m_anisotropy);
  const float frameTime = m_timer ? m_timer->GetFrameTime() : 0.0f;
  for (int i = 0; i < kMaxShaders; ++i)
    if (!m_slots[i].free) m_slots[i].time += frameTime;
}

// Fills image in every case, with the default picture when loading fails; the return value tells
// the two apart. The last three characters of the path choose the loader, ignoring case.
bool CShaderManager::LoadImage(const char* name, CImage& image) {
  if (!name) name = "";
  char path[256];
  std::snprintf(path, sizeof(path), "Data\\Textures\\%s", name);
  const size_t length = std::strlen(path);
  const char* extension = length >= 4 ? path + length - 3 : "";
  bool loaded;
  if (SameIgnoringCase(extension, "igf")) {
    loaded = LoadOVIGF(m_messages, m_memory, m_files, path, image);
  } else if (SameIgnoringCase(extension, "tga")) {
    loaded = LoadTGA(m_messages, m_memory, m_files, path, image);
  } else if (SameIgnoringCase(extension, "jpg")) {
    loaded = LoadJPEG(m_messages, m_memory, m_files, path, image);
  } else if (SameIgnoringCase(name, "empty")) {
    // The name "empty" asks for the default picture, so this counts as success and logs nothing.
    image.MakeDefault(m_messages, m_memory);
    return true;
  } else {
    m_messages->Error("Unknown \"%s\" image type", path);
    loaded = false;
  }
  // LoadTGA, for one, clears the image when it fails, so the default is put in here for callers
  // that go on to create a texture.
  if (!loaded) image.MakeDefault(m_messages, m_memory);
  return loaded;
}

// The test of m_slots lets the binding calls and getters be used before Initialise and after
// Shutdown, when they simply find no shader.
bool CShaderManager::IsShaderUsed(int index) const {
  return m_slots && index >= 0 && index < kMaxShaders && !m_slots[index].free;
}

// The pointer leads into the manager's own table: FreeShader resets the record behind it and
// Shutdown frees it.
const SSurface* CShaderManager::GetSurface(int index) const {
  return IsShaderUsed(index) ? &m_surfaces[index] : nullptr;
}

const SShaderSlot* CShaderManager::GetSlot(int index) const {
  return IsShaderUsed(index) ? &m_slots[index] : nullptr;
}

// Checks the limits of the arrays, not the shader's own counts; a layer or frame it does not use
// yields the -1 set by CreateShader.
int32_t CShaderManager::GetTextureIndex(int index, int layer, int frame) const {
  if (!IsShaderUsed(index) || layer < 0 || layer > 1 || frame < 0 || frame >= kMaxFrames) return -1;
  return m_slots[index].layers[layer].textures[frame];
}

const CTexture* CShaderManager::GetTexture(int32_t texture) const {
  return m_textures && texture >= 0 && texture < kMaxTextures ? &m_textures[texture] : nullptr;
}

// A released texture gives an empty name too, since ReleaseTexture clears it.
const char* CShaderManager::GetTextureFileName(int32_t texture) const {
  return m_textureNames && texture >= 0 && texture < kMaxTextures ? m_textureNames[texture] : "";
}

uint32_t CShaderManager::GetReferenceCount(int32_t texture) const {
  return m_referenceCounts && texture >= 0 && texture < kMaxTextures ? m_referenceCounts[texture] : 0;
}

int CShaderManager::GetTexturesInUse() const {
  int count = 0;
  // Testing m_textures in the condition makes the count 0 while there are no tables.
  for (int t = 0; m_textures && t < kMaxTextures; ++t)
    if (!m_textures[t].IsReleased()) ++count;
  return count;
}
