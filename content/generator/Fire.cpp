// The fire on the hearth: a glowing bed of embers, charred logs that glow
// where they burn, and flame faces turned towards the camera, textured with
// the two flame sequences. The sequences loop: the noise that shapes the
// tongues rises by exactly its own period over one loop, so the last frame
// leads into the first.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content/generator/Content.h"
#include "content/generator/Layout.h"
#include "content/generator/Noise.h"
#include "content/generator/Picture.h"

namespace content {

using namespace layout;

namespace {

// The colour of a flame's heat: black for the faint heat, a deep orange-red
// at the edges, a yellow-white core.
SColour FlameColour(float t) {
  struct SStop {
    float at;
    SColour colour;
  };
  static const SStop kRamp[] = {{0.0f, {0.0f, 0.0f, 0.0f, 1}},     {0.22f, {0.0f, 0.0f, 0.0f, 1}},
                                {0.36f, {0.42f, 0.08f, 0.01f, 1}}, {0.52f, {0.8f, 0.24f, 0.02f, 1}},
                                {0.68f, {0.98f, 0.45f, 0.06f, 1}}, {0.84f, {1.0f, 0.64f, 0.18f, 1}},
                                {1.0f, {1.0f, 0.82f, 0.42f, 1}}};
  t = Clamp01(t);
  for (size_t i = 1; i < sizeof kRamp / sizeof kRamp[0]; ++i)
    if (t <= kRamp[i].at)
      return Mix(kRamp[i - 1].colour, kRamp[i].colour,
                 (t - kRamp[i - 1].at) / (kRamp[i].at - kRamp[i - 1].at));
  return kRamp[sizeof kRamp / sizeof kRamp[0] - 1].colour;
}

// One frame of a flame sequence: `tongues` flames side by side, phase 0 ... 1
// through the loop.
void FlameFrame(CPicture& picture, float phase, uint32_t seed, int tongues, float height) {
  const int w = picture.Width(), h = picture.Height();
  const int period = 4;  // lattice cells of the rising noise in the picture's height
  const float rise = phase * static_cast<float>(period);
  std::vector<float> heat(static_cast<size_t>(w * h));
  // Each tongue stretches and shrinks on its own, whole cycles per loop.
  float reach[8];
  for (int k = 0; k < tongues && k < 8; ++k) {
    const float a = 6.2831853f * (phase * static_cast<float>(1 + k % 2) + 0.37f * static_cast<float>(k));
    reach[k] = height * (0.86f + 0.12f * std::sin(a) + 0.07f * std::sin(2.0f * a + 1.3f));
  }
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(w);
      const float y = (static_cast<float>(j) + 0.5f) / static_cast<float>(h);
      // Sideways licking grows with height; the turbulence rises faster than
      // the sway, so tongues break up and pieces rise away from them.
      const float sway =
          (Fbm3(x * 2.5f, y * 1.5f - rise * 0.5f, 0.0f, seed, 3, 3, period / 2) - 0.5f) * 0.75f * y;
      const float turbulence = Fbm3(x * 7.0f, y * 5.0f - rise * 2.0f, 0.0f, seed + 17U, 4, 7, period);
      float f = 0.0f;
      for (int k = 0; k < tongues && k < 8; ++k) {
        const float centre = (static_cast<float>(k) + 0.5f) / static_cast<float>(tongues);
        const float local = (x + sway - centre) * static_cast<float>(tongues);
        const float up = y / reach[k];
        const float width = 0.56f * std::pow(std::max(0.0f, 1.0f - up * 0.8f), 0.8f) + 0.03f;
        const float core = std::exp(-(local * local) / (width * width) * 1.8f);
        const float body =
            core * (1.15f - 1.05f * up) + (turbulence - 0.5f) * 2.6f * std::min(1.0f, y * 2.5f) * core;
        f = std::max(f, body);
      }
      f *= SmoothStep(0.0f, 0.06f, y) * (1.0f - SmoothStep(0.9f, 0.99f, y));
      f *= SmoothStep(0.0f, 0.05f, x) * (1.0f - SmoothStep(0.95f, 1.0f, x));
      heat[static_cast<size_t>(j * w + i)] = f * 1.05f;
    }
  // Softened before it is coloured, so that every edge passes through the
  // ramp's reds: a hot yellow texel next to a black one would filter (and
  // lose its colour detail in the JPEG) into a dull olive.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<float> next(heat.size());
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        float sum = 0.0f;
        for (int dj = -1; dj <= 1; ++dj)
          for (int di = -1; di <= 1; ++di)
            sum += heat[static_cast<size_t>(std::clamp(j + dj, 0, h - 1) * w + std::clamp(i + di, 0, w - 1))];
        next[static_cast<size_t>(j * w + i)] = sum / 9.0f;
      }
    heat.swap(next);
  }
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) picture.At(i, j) = FlameColour(heat[static_cast<size_t>(j * w + i)]);
}

void MakeFlameSequences(COutput& output) {
  {
    CPicture frame(64, 128);
    for (int k = 0; k < 15; ++k) {
      FlameFrame(frame, static_cast<float>(k) / 15.0f, 201U, 2, 1.0f);
      char name[64];
      std::snprintf(name, sizeof name, "Fire\\flame%02d.jpg", k);
      frame.Save(output, name);
    }
  }
  {
    CPicture frame(128, 256);
    for (int k = 0; k < 59; ++k) {
      FlameFrame(frame, static_cast<float>(k) / 59.0f, 301U, 3, 0.97f);
      char name[64];
      std::snprintf(name, sizeof name, "Fire\\flameB%02d.jpg", k);
      frame.Save(output, name);
    }
  }
}

void MakeFirePictures(COutput& output) {
  // Embers: glowing coals in grey ash, brightest in the middle of the bed.
  CPicture embers(512, 256);
  for (int j = 0; j < 256; ++j)
    for (int i = 0; i < 512; ++i) {
      const float u = static_cast<float>(i) / 512.0f, v = static_cast<float>(j) / 256.0f;
      const float cells = Fbm2(u * 24.0f, v * 12.0f, 211U, 3);
      const float glow = Fbm2(u * 5.0f, v * 3.0f, 212U, 4);
      const float dx = (u - 0.5f) * 2.0f, dy = (v - 0.5f) * 2.0f;
      const float middle = Clamp01(1.0f - (dx * dx + dy * dy) * 0.8f);
      const float hot = SmoothStep(0.34f, 0.6f, cells) * (0.6f + 0.9f * glow) * (0.6f + middle);
      SColour ash = Rgb(46, 40, 36) * (0.6f + 0.6f * ValueNoise2(u * 90.0f, v * 45.0f, 213U));
      embers.At(i, j) = Mix(ash, FlameColour(0.4f + 0.55f * hot), Clamp01(hot * 1.6f));
    }
  embers.Save(output, "Fire\\embers.jpg");
  // Logs: charred bark in plates; u around the log, v along it. Cracks glow,
  // more on the underside (u near 0.5, facing the embers).
  CPicture log(256, 512);
  for (int j = 0; j < 512; ++j)
    for (int i = 0; i < 256; ++i) {
      const float u = static_cast<float>(i) / 256.0f, v = static_cast<float>(j) / 512.0f;
      const float plates = Fbm2(u * 8.0f, v * 6.0f, 221U, 4, 8, 6);
      const float crack = 1.0f - SmoothStep(0.02f, 0.07f, std::fabs(plates - 0.5f));
      const float under = std::exp(-std::pow((u - 0.5f) / 0.18f, 2.0f));
      const float ends = SmoothStep(0.0f, 0.08f, v) * (1.0f - SmoothStep(0.92f, 1.0f, v));
      SColour bark = Rgb(34, 26, 22) * (0.55f + 0.8f * Fbm2(u * 30.0f, v * 40.0f, 222U, 3, 30, 40));
      bark = Mix(bark, Rgb(66, 48, 34), 0.3f * (1.0f - under));
      const float heat = Clamp01(crack * (0.35f + 0.9f * under) * ends + 0.5f * under * under * ends);
      log.At(i, j) = Mix(bark, FlameColour(0.4f + 0.45f * heat), heat);
    }
  log.Save(output, "Fire\\log.jpg");
}

// A flame sequence's surface, blended as a screen: each flame adds its colour
// and keeps 1 - its colour of what lies behind, so overlapping tongues only
// grow brighter. The engine gives the sequences' first frames (...00.jpg)
// a blend of their own that darkens a flame's yellow under another's red
// edge into olive; a sequence is named by any of its frames, its digits
// standing for the frame number, so the surface names frame 01.
SSurface FlameSurface(const char* name, int frames, int frameTime) {
  SSurface surface = StillSurface(name);
  SSurfaceLayer& layer = surface.layers[0];
  layer.frameCount = frames;
  layer.frameTime = frameTime;
  layer.flags = SurfaceMipmaps_ | SurfaceBlend_;
  layer.blendSrc = BlendOne_;
  layer.blendDst = BlendOneMinusSrcColor_;
  surface.layers[1] = layer;
  return surface;
}

// A log: an eight-sided prism from a to b.
void AddLog(CMesh& mesh, int material, const SVector3& a, const SVector3& b, float radius) {
  const SVector3 axis = (b - a).Normalised();
  SVector3 side = SVector3(0, 0, 1).Cross(axis);
  if (side.Length() < 0.01f) side = SVector3(1, 0, 0);
  side = side.Normalised();
  const SVector3 up = axis.Cross(side);
  const int n = 8;
  for (int k = 0; k < n; ++k) {
    // Angle 0 on top; u = 0.5 lands underneath, as the picture expects.
    const float a0 = static_cast<float>(k) / n * 6.2831853f, a1 = static_cast<float>(k + 1) / n * 6.2831853f;
    const SVector3 d0 = up * std::cos(a0) + side * std::sin(a0), d1 = up * std::cos(a1) + side * std::sin(a1);
    const float r0 = radius * (1.0f + 0.06f * std::sin(a0 * 3.0f)),
                r1 = radius * (1.0f + 0.06f * std::sin(a1 * 3.0f));
    const SVector3 q[4] = {a + d1 * r1, a + d0 * r0, b + d0 * r0, b + d1 * r1};
    const float u0 = static_cast<float>(k) / n, u1 = static_cast<float>(k + 1) / n;
    const SVector2 uv[4] = {SVector2(u1, 0), SVector2(u0, 0), SVector2(u0, 1), SVector2(u1, 1)};
    mesh.AddQuad(material, q, uv);
  }
  // The cut ends, a fan each, in the bark's darkest corner of the picture.
  for (int end = 0; end < 2; ++end) {
    const SVector3 c = end ? b : a;
    const uint32_t mid = mesh.AddPosition(c);
    const uint32_t uv = mesh.AddTexCoord(0.02f, 0.5f);
    for (int k = 0; k < n; ++k) {
      const float a0 = static_cast<float>(k) / n * 6.2831853f,
                  a1 = static_cast<float>(k + 1) / n * 6.2831853f;
      const uint32_t p0 = mesh.AddPosition(c + (up * std::cos(a0) + side * std::sin(a0)) * radius);
      const uint32_t p1 = mesh.AddPosition(c + (up * std::cos(a1) + side * std::sin(a1)) * radius);
      // Cross (d0, d1) points back along the axis: the near end's way out.
      if (end)
        mesh.AddTriangle(material, {mid, p1, p0}, {uv, uv, uv});
      else
        mesh.AddTriangle(material, {mid, p0, p1}, {uv, uv, uv});
    }
  }
}

// A flame face standing at base, turned to the camera.
void AddFlame(CMesh& mesh, int material, const SVector3& base, float width, float height, bool mirrored) {
  SVector3 forward = base - kCamera;
  forward.z = 0.0f;
  forward = forward.Normalised();
  const SVector3 right(forward.y, -forward.x, 0.0f);
  const SVector3 corner = base - right * (width * 0.5f);
  const float u0 = mirrored ? 1.0f : 0.0f;
  mesh.AddPanel(material, corner, right * width, SVector3(0, 0, height), SVector2(u0, 0.0f),
                SVector2(mirrored ? -1.0f : 1.0f, 0.0f), SVector2(0.0f, 1.0f));
}

}  // namespace

void MakeFire(COutput& output) {
  MakeFlameSequences(output);
  MakeFirePictures(output);
  CMesh mesh;
  const SVector3 c = kFireCentre;
  // The bed of embers: a low mound over the hearth.
  const int embers = mesh.AddMaterial(StillSurface("Fire\\embers.jpg"));
  {
    const int nu = 8, nv = 6;
    const float w = 40.0f, d = 22.0f;
    std::vector<uint32_t> grid, uvs;
    for (int j = 0; j <= nv; ++j)
      for (int i = 0; i <= nu; ++i) {
        const float s = static_cast<float>(i) / nu, t = static_cast<float>(j) / nv;
        const float bump = (1.0f - (2 * s - 1) * (2 * s - 1)) * (1.0f - (2 * t - 1) * (2 * t - 1));
        grid.push_back(mesh.AddPosition(
            SVector3(c.x - w / 2 + w * s, c.y - d / 2 + d * t, kHearthTop + 0.3f + 2.2f * bump)));
        uvs.push_back(mesh.AddTexCoord(s, t));
      }
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        const size_t a = static_cast<size_t>(j * (nu + 1) + i), b = a + 1, cc = a + nu + 2, dd = a + nu + 1;
        mesh.AddTriangle(embers, {grid[a], grid[b], grid[cc]}, {uvs[a], uvs[b], uvs[cc]});
        mesh.AddTriangle(embers, {grid[a], grid[cc], grid[dd]}, {uvs[a], uvs[cc], uvs[dd]});
      }
  }
  // Logs: two lying across, one leaning on them, a split one in front.
  const int logs = mesh.AddMaterial(StillSurface("Fire\\log.jpg", true));
  AddLog(mesh, logs, SVector3(c.x - 17, c.y + 5, kHearthTop + 3.5f),
         SVector3(c.x + 16, c.y + 7, kHearthTop + 3.2f), 3.4f);
  AddLog(mesh, logs, SVector3(c.x - 14, c.y - 4, kHearthTop + 3.0f),
         SVector3(c.x + 15, c.y - 5, kHearthTop + 2.8f), 3.0f);
  AddLog(mesh, logs, SVector3(c.x - 6, c.y - 7, kHearthTop + 2.0f),
         SVector3(c.x + 9, c.y + 6, kHearthTop + 9.5f), 2.6f);
  AddLog(mesh, logs, SVector3(c.x + 12, c.y - 9, kHearthTop + 2.0f),
         SVector3(c.x + 2, c.y + 4, kHearthTop + 8.0f), 2.2f);
  mesh.SortFacesFrom(kCamera);
  // Flames: large slow ones behind, small quick ones along the logs; each
  // its own material, so each starts at a frame of its own.
  struct SFlame {
    float x, y, z, width, height;
    bool big, mirrored;
  };
  const SFlame flames[] = {
      {c.x - 10, c.y + 8, kHearthTop + 2, 30, 52, true, false},
      {c.x + 10, c.y + 9, kHearthTop + 2, 32, 58, true, true},
      {c.x + 1, c.y + 3, kHearthTop + 3, 30, 50, true, false},
      {c.x + 19, c.y + 4, kHearthTop + 2, 22, 40, true, true},
      {c.x - 17, c.y + 3, kHearthTop + 2, 18, 34, true, true},
      {c.x - 10, c.y - 3, kHearthTop + 3, 16, 26, false, false},
      {c.x + 5, c.y - 5, kHearthTop + 3, 17, 28, false, true},
      {c.x + 14, c.y - 3, kHearthTop + 3, 15, 24, false, false},
      {c.x - 2, c.y - 7, kHearthTop + 2, 14, 20, false, true},
  };
  for (const SFlame& f : flames) {
    const int material = mesh.AddMaterial(f.big ? FlameSurface("Fire\\flameB01.jpg", 59, 60)
                                                : FlameSurface("Fire\\flame01.jpg", 15, 50));
    AddFlame(mesh, material, SVector3(f.x, f.y, f.z), f.width, f.height, f.mirrored);
  }
  mesh.Write(output, "fire.mlf");
}

void MakeParticlePictures(COutput& output) {
  CPicture spark(32, 32);
  for (int j = 0; j < 32; ++j)
    for (int i = 0; i < 32; ++i) {
      const float x = (static_cast<float>(i) + 0.5f) / 16.0f - 1.0f,
                  y = (static_cast<float>(j) + 0.5f) / 16.0f - 1.0f;
      const float r2 = x * x + y * y;
      const float v = std::min(1.0f, 1.4f * std::exp(-r2 * 7.0f) + 0.3f * std::exp(-r2 * 2.5f));
      spark.At(i, j) = SColour{v, v * 0.9f, v * 0.7f, Clamp01(v)} * (r2 < 1.0f ? 1.0f : 0.0f);
    }
  spark.Save(output, "Fire\\spark.tga");
  CPicture glow(64, 64);
  for (int j = 0; j < 64; ++j)
    for (int i = 0; i < 64; ++i) {
      const float x = (static_cast<float>(i) + 0.5f) / 32.0f - 1.0f,
                  y = (static_cast<float>(j) + 0.5f) / 32.0f - 1.0f;
      const float r2 = x * x + y * y;
      const float wisp = 0.7f + 0.6f * Fbm2(x * 3.0f + 5.0f, y * 3.0f + 5.0f, 231U, 3);
      const float v = Clamp01(std::exp(-r2 * 3.5f) * wisp - 0.04f) * (r2 < 1.0f ? 1.0f : 0.0f);
      glow.At(i, j) = SColour{v * 0.9f, v * 0.75f, v * 0.55f, v};
    }
  glow.Save(output, "Fire\\glow.tga");
}

}  // namespace content
