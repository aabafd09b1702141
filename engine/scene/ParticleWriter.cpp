// The OVPSF writer.
#include "engine/scene/ParticleWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/resources/FileBytes.h"
#include "shared/base/LittleEndian.h"

namespace {

void PutU32(std::vector<unsigned char>& out, uint32_t value) {
  le::AppendU32(out, value);
}

void PutFloat(std::vector<unsigned char>& out, float value) {
  le::AppendF32(out, value);
}

void PutVector3(std::vector<unsigned char>& out, const SVector3& v) {
  PutFloat(out, v.x);
  PutFloat(out, v.y);
  PutFloat(out, v.z);
}

}  // namespace

// Each count is truncated before it is added: lifetime 1.5 at rate 10 gives 16.5, so 16, and
// lifetime 2 at rate 52 gives 114.4, so 114; together 130. One emitter without a valid count turns
// the whole result into -1.
int64_t CParticleWriter::GetRequiredCapacity() const {
  int64_t sum = 0;
  for (const SEmitter& e : m_emitters) {
    const int32_t capacity = CParticleSystem::CapacityOf(e.lifetime, e.rate);
    if (capacity < 0) return -1;
    sum += capacity;
  }
  return sum;
}

// A total that was set wins as it is, even 0; otherwise 0 also stands for a sum that is -1 or too
// large for 32 bits.
uint32_t CParticleWriter::GetTotalCapacity() const {
  if (m_totalSet) return m_total;
  const int64_t required = GetRequiredCapacity();
  return required < 0 || required > UINT32_MAX ? 0u : static_cast<uint32_t>(required);
}

bool CParticleWriter::Build(std::vector<unsigned char>& out, std::string& error) const {
  out.clear();
  // The size is the first field of the file, so it is worked out before anything is written. The 8
  // bytes are the two counts after the header; one emitter with two attractors gives 16 + 8 + 234
  // + 48 = 306.
  uint64_t size = CParticleSystem::kHeaderSize + 8;
  for (const SEmitter& e : m_emitters) {
    // The write loop below trusts this count as its index limit into the fixed attractor array.
    if (e.attractorCount > SEmitter::kMaxAttractors) {
      error = "an emitter holds at most four attractors";
      return false;
    }
    size += CParticleSystem::kEmitterBlockSize + CParticleSystem::kAttractorSize * e.attractorCount;
  }
  if (size > INT32_MAX || m_emitters.size() > UINT32_MAX) {
    error = "the file would be larger than 2 GiB";
    return false;
  }
  out.reserve(static_cast<size_t>(size));
  PutU32(out, static_cast<uint32_t>(size));
  out.insert(out.end(), {'O', 'V', 'P', 'S', 'F', 0, 0, 0});
  PutU32(out, static_cast<uint32_t>(CParticleSystem::kVersion));
  PutU32(out, static_cast<uint32_t>(m_emitters.size()));
  PutU32(out, GetTotalCapacity());
  // The order and widths here must add up to kEmitterBlockSize plus kAttractorSize per attractor,
  // or the size already written is wrong.
  for (const SEmitter& e : m_emitters) {
    out.push_back(e.enabled ? 1 : 0);
    PutFloat(out, e.onTime);
    PutFloat(out, e.offTime);
    PutVector3(out, e.position);
    PutVector3(out, e.direction);
    PutVector3(out, e.directionSpread);
    for (float v : {e.rate, e.speed, e.speedSpread, e.size, e.sizeSpread, e.lifetime, e.damping})
      PutFloat(out, v);
    PutVector3(out, e.acceleration);
    PutU32(out, e.attractorCount);
    for (uint32_t a = 0; a < e.attractorCount; ++a) {
      PutVector3(out, e.attractors[a].position);
      PutFloat(out, e.attractors[a].strength);
      PutFloat(out, e.attractors[a].linear);
      PutFloat(out, e.attractors[a].quadratic);
    }
    out.push_back(e.useColours ? 1 : 0);
    // All twelve colours go out even when useColours is false, which keeps the block length
    // independent of the flag.
    for (const SVector3& colour : e.colours) PutVector3(out, colour);
  }
  return true;
}

bool CParticleWriter::WriteTo(const std::string& path, std::string& error) const {
  std::vector<unsigned char> bytes;
  // The bytes are complete in memory first, so a failed Build leaves the file at path untouched.
  if (!Build(bytes, error)) return false;
  return WriteBytesToFile(path, bytes, error);
}
