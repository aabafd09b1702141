#pragma once
// What the particle tests share: the engine's managers down to the particle
// systems over a theme pack in a temporary folder, texture calls that touch no
// OpenGL, a clock the test moves by hand, and particle and surface files made
// by the writers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/resources/FileManager.h"
#include "engine/resources/PackWriter.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/SpriteGroup.h"
#include "engine/resources/SurfaceWriter.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ParticleSystemManager.h"
#include "engine/scene/ParticleWriter.h"
#include "shared/base/LittleEndian.h"
#include "tests/support/TempDir.h"

namespace particle_test {

// A counter of microseconds that the test advances.
class CHandClock final : public CClockSource {
 public:
  int64_t Counter() const override { return m_counter; }
  int64_t Frequency() const override { return 1000000; }
  void Advance(int64_t microseconds) { m_counter += microseconds; }

 private:
  int64_t m_counter = 1000000;
};

inline const char kPsfName[] = "Data\\Particle Systems\\fire.psf";
inline const char kSrfName[] = "Data\\Particle Systems\\fire.srf";

// An emitter that throws particles straight up, white, one second long.
inline SEmitter PlainEmitter(float rate, float lifetime) {
  SEmitter e = CParticleSystem::DefaultEmitter();
  e.rate = rate;
  e.lifetime = lifetime;
  e.direction = SVector3(0.0f, 0.0f, 1.0f);
  e.directionSpread = SVector3(0.0f, 0.0f, 0.0f);
  e.speed = 0.0f;
  e.speedSpread = 0.0f;
  e.damping = 1.0f;
  return e;
}

// An OVPSF file of the emitters; total (when not -1) in place of the sum.
inline std::string PsfBytes(const std::vector<SEmitter>& emitters, int64_t total = -1) {
  CParticleWriter writer;
  for (const SEmitter& e : emitters) writer.AddEmitter(e);
  if (total >= 0) writer.SetTotalCapacity(static_cast<uint32_t>(total));
  std::vector<unsigned char> bytes;
  std::string error;
  EXPECT_TRUE(writer.Build(bytes, error)) << error;
  return std::string(bytes.begin(), bytes.end());
}

inline std::string SrfBytes(const std::string& texture, int32_t blendSrc, int32_t blendDst) {
  SSurface surface;
  MakeDefaultSurfaceRecord(texture.c_str(), surface);
  surface.layers[0].flags = SurfaceBlend_;
  surface.layers[0].blendSrc = blendSrc;
  surface.layers[0].blendDst = blendDst;
  CSurfaceWriter writer;
  EXPECT_TRUE(writer.Add(surface));
  std::vector<unsigned char> bytes;
  std::string error;
  EXPECT_TRUE(writer.Build(bytes, error)) << error;
  return std::string(bytes.begin(), bytes.end());
}

inline void PutU32(std::string& bytes, size_t offset, uint32_t value) {
  le::SetU32(bytes, offset, value);
}

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    messages.Initialise(dir.Str().c_str(), "particles");
    memory.Initialise(&messages);
  }
  void TearDown() override {
    particles.Shutdown();
    groups.Shutdown();
    shaders.Shutdown();
    files.Shutdown();
    memory.Release();
    messages.Shutdown();
  }

  // Writes the theme's pack (when there are entries) and starts the managers.
  void Start(const std::vector<std::pair<std::string, std::string>>& entries = {}) {
    if (!entries.empty()) {
      CPackWriter pack;
      for (const auto& e : entries) ASSERT_TRUE(pack.Add(e.first, e.second));
      std::string error;
      ASSERT_TRUE(pack.WriteTo(dir / "pack0.pak", error)) << error;
    }
    files.Initialise(&messages, &memory, dir.Str().c_str());
    timer.SetClockSource(&clock);
    timer.Initialise();
    shaders.Initialise({&messages, &memory, &files, &timer}, nullptr, nullptr, &calls);
    groups.Initialise(&messages, &memory, nullptr, &shaders);
    particles.Initialise({&messages, &memory, &files, &timer}, &shaders, &groups);
  }
  // Starts with fire.psf holding the emitters and fire.srf beside it.
  void StartWith(const std::vector<SEmitter>& emitters, int64_t total = -1) {
    Start({{kPsfName, PsfBytes(emitters, total)}, {kSrfName, SrfBytes("empty", BlendOne_, BlendOne_)}});
  }
  // A new slot loaded from fire.psf and activated.
  CParticleSystem* LoadFire(bool* loaded = nullptr) {
    CParticleSystem* system = particles.GetSystem(particles.AllocateSystem());
    const bool ok = particles.LoadSystem(system, "fire.psf");
    if (loaded) *loaded = ok;
    system->Activate();
    return system;
  }
  // One engine frame of the given length, as the frame step runs it: the
  // timer took the last frame's time, then the systems update.
  void Frame(int64_t microseconds) {
    clock.Advance(microseconds);
    timer.Update(nullptr);
    particles.UpdateSystems();
  }

  static int Alive(const CParticleSystem& system) {
    int alive = 0;
    for (uint32_t j = 0; j < system.GetTotalCapacity(); ++j) alive += system.GetParticle(j)->alive ? 1 : 0;
    return alive;
  }
  CSpriteGroup* GroupOf(const CParticleSystem& system, uint32_t emitter) {
    return groups.GetGroup(system.GetGroupSlot(emitter));
  }
  // True when an error line holds the text.
  bool HasError(const std::string& text) const {
    for (int i = 0; i < messages.GetCount(); ++i)
      if (messages.GetKind(i) == CMessageManager::Error_ && std::strstr(messages.GetText(i), text.c_str()))
        return true;
    return false;
  }
  std::string Errors() const {
    std::string all;
    for (int i = 0; i < messages.GetCount(); ++i)
      if (messages.GetKind(i) == CMessageManager::Error_) all += messages.GetText(i);
    return all;
  }

  CTempDir dir;
  CMessageManager messages;
  CMemoryManager memory;
  CFileManager files;
  CHandClock clock;
  CTimer timer;
  CNumberedTextureCalls calls;
  CShaderManager shaders;
  CSpriteGroupManager groups;
  CParticleSystemManager particles;
};

}  // namespace particle_test
