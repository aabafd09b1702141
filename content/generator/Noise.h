#pragma once
// Deterministic noise for the theme's pictures and sounds: integer hashing,
// value noise in two and three dimensions (optionally periodic, so that a
// picture tiles or an animation loops), and fractal sums of it. Everything is
// computed from the arguments alone, so the same call gives the same value on
// every run and every machine.
#include <cmath>
#include <cstdint>

namespace content {

inline uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

inline uint32_t Hash3(int32_t x, int32_t y, int32_t z, uint32_t seed) {
  return Hash(
      static_cast<uint32_t>(x) * 0x8da6b343U ^
      Hash(static_cast<uint32_t>(y) * 0xd8163841U ^ Hash(static_cast<uint32_t>(z) * 0xcb1ab31fU ^ seed)));
}

// 0 ... 1 from a hash.
inline float Unit(uint32_t h) {
  return static_cast<float>(h & 0xFFFFFFU) / 16777215.0f;
}

inline float Smooth(float t) {
  return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
inline float Clamp01(float v) {
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
inline float SmoothStep(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

inline int32_t Wrap(int32_t v, int32_t period) {
  if (period <= 0) return v;
  const int32_t m = v % period;
  return m < 0 ? m + period : m;
}

// Value noise 0 ... 1 on an integer lattice; a period of 0 in a direction
// means none, otherwise the noise repeats every period units there.
inline float ValueNoise3(float x, float y, float z, uint32_t seed, int32_t px = 0, int32_t py = 0,
                         int32_t pz = 0) {
  const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy), iz = static_cast<int32_t>(fz);
  const float tx = Smooth(x - fx), ty = Smooth(y - fy), tz = Smooth(z - fz);
  float c[2][2][2];
  for (int dz = 0; dz < 2; ++dz)
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx)
        c[dz][dy][dx] = Unit(Hash3(Wrap(ix + dx, px), Wrap(iy + dy, py), Wrap(iz + dz, pz), seed));
  const float y0 = Lerp(Lerp(c[0][0][0], c[0][0][1], tx), Lerp(c[0][1][0], c[0][1][1], tx), ty);
  const float y1 = Lerp(Lerp(c[1][0][0], c[1][0][1], tx), Lerp(c[1][1][0], c[1][1][1], tx), ty);
  return Lerp(y0, y1, tz);
}

inline float ValueNoise2(float x, float y, uint32_t seed, int32_t px = 0, int32_t py = 0) {
  return ValueNoise3(x, y, 0.0f, seed, px, py, 0);
}

// A fractal sum of octaves, 0 ... 1; each octave doubles the frequency (and
// the periods) and halves the weight.
inline float Fbm3(float x, float y, float z, uint32_t seed, int octaves, int32_t px = 0, int32_t py = 0,
                  int32_t pz = 0) {
  float sum = 0.0f, weight = 0.5f, total = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * ValueNoise3(x, y, z, seed + static_cast<uint32_t>(i) * 101U, px, py, pz);
    total += weight;
    x *= 2.0f;
    y *= 2.0f;
    z *= 2.0f;
    px *= 2;
    py *= 2;
    pz *= 2;
    weight *= 0.5f;
  }
  return sum / total;
}

inline float Fbm2(float x, float y, uint32_t seed, int octaves, int32_t px = 0, int32_t py = 0) {
  return Fbm3(x, y, 0.0f, seed, octaves, px, py, 0);
}

}  // namespace content
