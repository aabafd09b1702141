#pragma once
// A surface: how a face is textured, with up to two layers, each naming a
// texture file (or the first of a numbered sequence of frames) with its
// wrapping, texture environment and blending. Surfaces are read from OVSRF
// files beside models and particle systems and turned into shaders by the
// shader manager.
#include <cstdint>
#include <cstring>

// Layer flags.
enum ESurfaceLayerFlags : int32_t {
  SurfaceMipmaps_ = 1 << 0,   // build mipmaps for the texture
  SurfaceBlend_ = 1 << 1,     // blending on, with blendSrc and blendDst
  SurfaceTo8Bits_ = 1 << 2,   // convert the image to 8 bits
  SurfaceTo24Bits_ = 1 << 3,  // to 24 bits
  SurfaceTo32Bits_ = 1 << 4   // to 32 bits (the first set bit of 2-4 wins)
};

// Blend factor codes as stored in surface files.
enum EBlendFactorCode : int32_t {
  BlendZero_ = 0,
  BlendOne_ = 1,
  BlendDstColor_ = 2,
  BlendOneMinusDstColor_ = 3,
  BlendSrcAlpha_ = 4,
  BlendOneMinusSrcAlpha_ = 5,
  BlendDstAlpha_ = 6,
  BlendOneMinusDstAlpha_ = 7,
  BlendSrcAlphaSaturate_ = 8,
  BlendSrcColor_ = 9,
  BlendOneMinusSrcColor_ = 10,
  BlendCodeCount_ = 11
};

// The OpenGL name of a blend factor code, or none for a code outside the table.
inline const char* BlendFactorName(int32_t code) {
  static const char* const kNames[BlendCodeCount_] = {"GL_ZERO",
                                                      "GL_ONE",
                                                      "GL_DST_COLOR",
                                                      "GL_ONE_MINUS_DST_COLOR",
                                                      "GL_SRC_ALPHA",
                                                      "GL_ONE_MINUS_SRC_ALPHA",
                                                      "GL_DST_ALPHA",
                                                      "GL_ONE_MINUS_DST_ALPHA",
                                                      "GL_SRC_ALPHA_SATURATE",
                                                      "GL_SRC_COLOR",
                                                      "GL_ONE_MINUS_SRC_COLOR"};
  return code >= 0 && code < BlendCodeCount_ ? kNames[code] : nullptr;
}

struct SSurfaceLayer {
  int32_t flags;       // ESurfaceLayerFlags
  char name[256];      // texture file below "Data\Textures\"; frame 0 of an animated layer
  int32_t frameCount;  // 1 = still
  int32_t frameTime;   // milliseconds per frame
  int32_t wrap;        // 0 = clamp, 1 = repeat
  int32_t texEnv;      // 0 = modulate, otherwise the texture environment is left as it is
  int32_t blendSrc;    // EBlendFactorCode
  int32_t blendDst;    // EBlendFactorCode
};
static_assert(sizeof(SSurfaceLayer) == 284, "a surface layer is 284 bytes");

struct SSurface {
  int32_t layerCount;  // 1 or 2
  SSurfaceLayer layers[2];
};

// The surface of a missing or short surface file and of "empty" textures:
// one layer with the given name, one frame, everything else 0.
inline void MakeDefaultSurfaceRecord(const char* name, SSurface& surface) {
  std::memset(&surface, 0, sizeof(surface));
  surface.layerCount = 1;
  if (name) {
    std::strncpy(surface.layers[0].name, name, sizeof(surface.layers[0].name) - 1);
  }
  surface.layers[0].frameCount = 1;
}
