#pragma once
// Writes OVPSF particle files: the header, the counts and one block per
// emitter, for the theme author's tool and the tests.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/ParticleSystem.h"

class CParticleWriter {
 public:
  // Adds an emitter; its run-time fields are not written.
  void AddEmitter(const SEmitter& emitter) { m_emitters.push_back(emitter); }
  // The particle total written in the header; without it the sum that the
  // emitters need.
  void SetTotalCapacity(uint32_t total) {
    m_total = total;
    m_totalSet = true;
  }
  // The sum of trunc (lifetime x rate x 1.1) over the emitters, or -1 when an
  // emitter's count is not one the engine takes.
  int64_t GetRequiredCapacity() const;
  uint32_t GetTotalCapacity() const;
  const std::vector<SEmitter>& GetEmitters() const { return m_emitters; }

  // The whole file; false with a reason when an emitter holds more than four
  // attractors or the file would not fit the format's 32-bit sizes.
  bool Build(std::vector<unsigned char>& out, std::string& error) const;
  // Builds and writes the file to a native path.
  bool WriteTo(const std::string& path, std::string& error) const;

 private:
  std::vector<SEmitter> m_emitters;
  uint32_t m_total = 0;
  bool m_totalSet = false;
};
