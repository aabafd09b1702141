// Particle systems: the OVPSF reader, the default system, and one frame of
// births, motion, colour and death with the sprite groups refilled.
#include "engine/scene/ParticleSystem.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/Exceptions.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/resources/File.h"
#include "engine/resources/FileManager.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/SpriteGroup.h"
#include "shared/base/LittleEndian.h"

namespace {

// Simulates particles on the CPU and turns the living ones into sprites. A system is filled from a
// file or with built-in values; either way emitters get their capacities, PlaceRings gives each a
// stretch of the shared particle array, and Start creates one sprite group per emitter. Update
// then runs births, ageing, motion and sprite output for each enabled emitter. Reset gives
// everything back and also precedes each new filling, so it must cope with a half-filled system.
constexpr char kMagic[5] = {'O', 'V', 'P', 'S', 'F'};
constexpr char kFolder[] = "Data\\Particle Systems\\%s";

[[noreturn]] void ThrowFileError(const char* text) {
  throw MakeExceptionRecord<SFileErrorExceptionStruct>(text);
}

// Field readers over a file opened with throwing on; a file opened without it
// fails the same way.
void ReadBytes(CFile& file, void* destination, int32_t length) {
  if (!file.Read(destination, length)) ThrowFileError("Failed to read file");
}

uint32_t ReadU32(CFile& file) {
  unsigned char bytes[4];
  ReadBytes(file, bytes, 4);
  return le::GetU32(bytes);
}

float ReadFloat(CFile& file) {
  return std::bit_cast<float>(ReadU32(file));
}

bool ReadBool(CFile& file) {
  unsigned char byte = 0;
  ReadBytes(file, &byte, 1);
  return byte != 0;
}

SVector3 ReadVector3(CFile& file) {
  // Three separate statements fix the reading order x, y, z; as arguments of one call the reads
  // could happen in any order.
  const float x = ReadFloat(file);
  const float y = ReadFloat(file);
  const float z = ReadFloat(file);
  return SVector3(x, y, z);
}

// Returns null for a count of zero or without a memory manager. Elements are constructed in place,
// but FreeArray runs no destructors, so T must not need one.
template <typename T>
T* AllocateArray(CMemoryManager* memory, uint32_t count) {
  if (count == 0 || !memory) return nullptr;
  T* data = static_cast<T*>(memory->Allocate(static_cast<int32_t>(sizeof(T) * count), false));
  for (uint32_t i = 0; i < count; ++i) new (&data[i]) T{};
  return data;
}

// The pointer is taken by reference and cleared, so a second Reset does not free the same array
// again.
template <typename T>
void FreeArray(CMemoryManager* memory, T*& data) {
  if (data && memory) memory->Free(data);
  data = nullptr;
}

}  // namespace

// At a steady rate about lifetime times rate particles live at once, and a tenth is added as
// slack. A lifetime of 2 and a rate of 50 give 100, so 110 places. A result of -1 means the values
// are unusable, which ReadFile treats as a format error.
int32_t CParticleSystem::CapacityOf(float lifetime, float rate) {
  const double wanted = static_cast<double>(lifetime * rate) * 1.1;
  // Not a number, or a negative count of particles: no capacity at all.
  if (!(wanted > -1.0) || wanted >= static_cast<double>(kMaxParticles) + 1.0) return -1;
  // The range test above makes this conversion valid. Values between -1 and 0 are cut to 0, an
  // emitter that gives birth to nothing.
  return static_cast<int32_t>(wanted);
}

// Blends between two neighbours of the twelve colours by remaining life. With a lifetime of 2 and
// 1 left, r is 5.5, so the result lies halfway between colours 5 and 6.
SVector3 CParticleSystem::ColourAt(const SEmitter& e, float life) {
  // Index 11 at birth down to index 0 at death.
  float r = e.lifetime > 0.0f ? life * 11.0f / e.lifetime : 0.0f;
  // Written as a negated comparison so that a value that is not a number also becomes 0.
  if (!(r >= 0.0f)) r = 0.0f;
  if (r > 11.0f) r = 11.0f;
  int32_t k = static_cast<int32_t>(r);
  // At birth r is 11. Holding k at 10 makes f equal 1, which yields colour 11 without reading an
  // index 12.
  if (k > 10) k = 10;
  const float f = r - static_cast<float>(k);
  return e.colours[k] * (1.0f - f) + e.colours[k + 1] * f;
}

void CParticleSystem::StorePointers(CMessageManager* messages, CMemoryManager* memory, CFileManager* files,
                                    CTimer* timer, CShaderManager* shaders,
                                    CSpriteGroupManager* spriteGroups) {
  m_messages = messages;
  m_memory = memory;
  m_files = files;
  m_timer = timer;
  m_shaders = shaders;
  m_spriteGroups = spriteGroups;
}

bool CParticleSystem::Load(CMessageManager* messages, CMemoryManager* memory, CFileManager* files,
                           CTimer* timer, CShaderManager* shaders, CSpriteGroupManager* spriteGroups,
                           const char* fileName) {
  // Reset comes before StorePointers, so what the system holds goes back to the managers it was
  // taken from.
  Reset();
  StorePointers(messages, memory, files, timer, shaders, spriteGroups);
  char path[256];
  std::snprintf(path, sizeof(path), kFolder, fileName ? fileName : "");
  CFile file;
  try {
    if (!files) {
      if (m_messages) m_messages->Error("Failed to open %s file", path);
      return false;
    }
    files->OpenFile(file, path, CFileCore::kModeRead, true);
  } catch (const SFileErrorExceptionStruct& error) {
    if (m_messages) m_messages->Error("%s", error.message);
    Reset();
    return false;
  }
  return LoadFromFile(messages, memory, files, timer, shaders, spriteGroups, file, path);
}

bool CParticleSystem::LoadFromFile(CMessageManager* messages, CMemoryManager* memory, CFileManager* files,
                                   CTimer* timer, CShaderManager* shaders, CSpriteGroupManager* spriteGroups,
                                   CFile& file, const char* path) {
  Reset();
  StorePointers(messages, memory, files, timer, shaders, spriteGroups);
  // The bounded copy also limits the surface path built from it below to a buffer of the same
  // size.
  char name[256];
  std::snprintf(name, sizeof(name), "%s", path ? path : "");
  bool read = false;
  try {
    read = ReadFile(file, name);
  } catch (const SFileErrorExceptionStruct& error) {
    if (m_messages) m_messages->Error("%s", error.message);
    read = false;
  }
  // The file is closed after success and failure alike, before the surface is loaded.
  file.Close();
  if (!read) {
    // ReadFile may have allocated its arrays before it failed, and this gives them back.
    Reset();
    return false;
  }

  // The surface file: the same path with "srf" for its last three characters.
  char surfacePath[256];
  // The four bytes copied last include the terminator. A name of 255 characters keeps 252 and
  // fills the buffer exactly; one shorter than three characters keeps nothing and the path is just
  // "srf".
  const size_t length = std::strlen(name);
  const size_t kept = length >= 3 ? length - 3 : 0;
  std::memcpy(surfacePath, name, kept);
  std::memcpy(surfacePath + kept, "srf", 4);
  if (m_shaders)
    m_shaders->LoadSurfaces(surfacePath, 1, &m_surface);
  else
    CShaderManager::MakeDefaultSurface("empty", m_surface);
  // Start has to follow the surface, because it hands m_surface to the sprite groups it creates.
  Start();
  return true;
}

// Failure comes out in two ways: false for contents that are refused, an exception for a read that
// fails. LoadFromFile handles both and resets the system.
bool CParticleSystem::ReadFile(CFile& file, const char* path) {
  unsigned char header[kHeaderSize];
  ReadBytes(file, header, kHeaderSize);
  // The size is at byte 0, the five magic bytes at 4 and the version at 12. The stored size must
  // equal the real one, so a shortened or lengthened file is refused.
  const uint32_t size = le::GetU32(header);
  const uint32_t version = le::GetU32(header + 12);
  const auto formatError = [this, path]() {
    if (m_messages) m_messages->Error("Incorrect %s file format", path);
    return false;
  };
  if (std::memcmp(header + 4, kMagic, sizeof(kMagic)) != 0 || size != static_cast<uint32_t>(file.GetSize()))
    return formatError();
  if (version != static_cast<uint32_t>(kVersion)) {
    if (m_messages) m_messages->Error("Incorrect %s format version, current is %d", path, kVersion);
    return false;
  }

  const uint32_t emitterCount = ReadU32(file);
  const uint32_t totalCapacity = ReadU32(file);
  // Counts that cannot fit the file, or that need more sprite groups or
  // particles than one system may hold, are refused before anything is
  // allocated.
  const int64_t remaining = static_cast<int64_t>(file.GetSize()) - file.GetPosition();
  // The product is formed in 64 bits so that a large count cannot wrap round to a small one.
  if (emitterCount > kMaxEmitters || static_cast<int64_t>(emitterCount) * kEmitterBlockSize > remaining ||
      totalCapacity > kMaxParticles)
    return formatError();

  Allocate(emitterCount, totalCapacity);
  int64_t needed = 0;
  for (uint32_t i = 0; i < emitterCount; ++i) {
    SEmitter& e = m_emitters[i];
    e.enabled = ReadBool(file);
    e.onTime = ReadFloat(file);
    e.offTime = ReadFloat(file);
    e.position = ReadVector3(file);
    e.direction = ReadVector3(file);
    e.directionSpread = ReadVector3(file);
    e.rate = ReadFloat(file);
    e.speed = ReadFloat(file);
    e.speedSpread = ReadFloat(file);
    e.size = ReadFloat(file);
    e.sizeSpread = ReadFloat(file);
    e.lifetime = ReadFloat(file);
    e.damping = ReadFloat(file);
    e.acceleration = ReadVector3(file);
    e.attractorCount = ReadU32(file);
    // Must come before the loop, which writes into an array of fixed length inside the emitter.
    if (e.attractorCount > SEmitter::kMaxAttractors) return formatError();
    for (uint32_t a = 0; a < e.attractorCount; ++a) {
      SAttractor& attractor = e.attractors[a];
      attractor.position = ReadVector3(file);
      attractor.strength = ReadFloat(file);
      attractor.linear = ReadFloat(file);
      attractor.quadratic = ReadFloat(file);
    }
    e.useColours = ReadBool(file);
    for (SVector3& colour : e.colours) colour = ReadVector3(file);
    // The capacity is not stored per emitter but derived from its lifetime and rate, so the file's
    // total has to be checked against the sum of the derived values.
    e.capacity = CapacityOf(e.lifetime, e.rate);
    if (e.capacity < 0) return formatError();
    needed += e.capacity;
  }
  // Every emitter's ring must lie inside the particle array. Reading stops
  // after the last emitter, as for models: what follows it is not read.
  if (needed > static_cast<int64_t>(totalCapacity)) return formatError();
  PlaceRings();
  return true;
}

void CParticleSystem::Allocate(uint32_t emitterCount, uint32_t totalCapacity) {
  m_emitterCount = emitterCount;
  m_totalCapacity = totalCapacity;
  m_particles = AllocateArray<SParticle>(m_memory, totalCapacity);
  m_groupSlots = AllocateArray<int32_t>(m_memory, emitterCount);
  m_emitters = AllocateArray<SEmitter>(m_memory, emitterCount);
  // A slot of -1 means no group yet, so a Reset after a failed load frees none.
  for (uint32_t i = 0; i < emitterCount; ++i) m_groupSlots[i] = -1;
  // Without an array the total becomes 0, which keeps the loop in Start from touching a null
  // pointer.
  if (!m_particles) m_totalCapacity = 0;
}

// Lays the rings end to end: capacities of 39 and 10 start at 0 and 39. The capacities must be set
// and their sum must fit the particle array before this runs.
void CParticleSystem::PlaceRings() {
  int32_t first = 0;
  for (uint32_t i = 0; i < m_emitterCount; ++i) {
    SEmitter& e = m_emitters[i];
    e.first = first;
    e.next = first;
    e.emitAccumulator = 0.0f;
    e.cycleTime = 0.0f;
    first += e.capacity;
  }
}

SEmitter CParticleSystem::DefaultEmitter() {
  SEmitter e{};
  e.enabled = true;
  e.onTime = 1.0f;
  // Without off time, the on part takes up the whole cycle.
  e.offTime = 0.0f;
  e.position = SVector3(0.0f, 0.0f, 0.0f);
  e.direction = SVector3(0.0f, 0.0f, 0.0f);
  e.directionSpread = SVector3(1.0f, 1.0f, 1.0f);
  e.rate = 120.0f;
  e.speed = 5.0f;
  e.speedSpread = 1.0f;
  e.size = 0.3f;
  e.sizeSpread = 0.1f;
  e.lifetime = 0.3f;
  e.damping = 0.7f;
  e.acceleration = SVector3(0.0f, 0.0f, 0.0f);
  e.attractorCount = 0;
  for (SAttractor& a : e.attractors) a = SAttractor{SVector3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f, 1.0f};
  e.useColours = false;
  for (SVector3& colour : e.colours) colour = SVector3(1.0f, 1.0f, 1.0f);
  e.capacity = CapacityOf(e.lifetime, e.rate);
  return e;
}

void CParticleSystem::BuildDefault(CMessageManager* messages, CMemoryManager* memory, CFileManager* files,
                                   CTimer* timer, CShaderManager* shaders,
                                   CSpriteGroupManager* spriteGroups) {
  Reset();
  StorePointers(messages, memory, files, timer, shaders, spriteGroups);
  // The 39 must match the default emitter's capacity: 0.3 times 120 is 36, and 36 times 1.1 is
  // 39.6, cut to 39. Changing that lifetime or rate means changing this number too.
  Allocate(1, 39);
  m_emitters[0] = DefaultEmitter();
  PlaceRings();

  // The "empty" surface drawn additively.
  CShaderManager::MakeDefaultSurface("empty", m_surface);
  m_surface.layers[0].flags = SurfaceBlend_;
  m_surface.layers[0].blendSrc = BlendOne_;
  m_surface.layers[0].blendDst = BlendOne_;
  Start();
}

// Last step of both ways to fill a system. The emitters, their capacities and the surface must be
// ready, since the groups are created from them.
void CParticleSystem::Start() {
  m_empty = false;
  m_active = false;
  m_transform = SMatrix4::Identity();
  m_emitting = true;
  for (uint32_t j = 0; j < m_totalCapacity; ++j) m_particles[j].alive = false;
  // Without a group manager the slots stay at -1 and the particles are still simulated, only
  // without sprites.
  if (!m_spriteGroups) return;
  for (uint32_t i = 0; i < m_emitterCount; ++i) {
    m_groupSlots[i] = m_spriteGroups->CreateGroup();
    CSpriteGroup* group = m_spriteGroups->GetGroup(m_groupSlots[i]);
    if (group) group->Create(m_messages, m_memory, m_shaders, m_emitters[i].capacity, m_surface);
  }
}

void CParticleSystem::Reset() {
  // Whatever is held is given back, also after a load that failed half-way
  // and never got to mark the system as filled.
  if (m_spriteGroups && m_groupSlots) {
    // The groups go first, because their slot numbers are in an array that is freed just below.
    for (uint32_t i = 0; i < m_emitterCount; ++i)
      if (m_groupSlots[i] >= 0) m_spriteGroups->FreeGroup(m_groupSlots[i]);
  }
  FreeArray(m_memory, m_particles);
  FreeArray(m_memory, m_groupSlots);
  FreeArray(m_memory, m_emitters);
  m_empty = true;
  m_active = false;
  m_emitting = false;
  m_emitterCount = 0;
  m_totalCapacity = 0;
}

void CParticleSystem::Update() {
  // Without a timer the step is 0, so particles neither age nor move.
  Update(m_timer ? m_timer->GetFrameTime() : 0.0f);
}

void CParticleSystem::Update(float dt) {
  if (m_empty) return;
  for (uint32_t i = 0; i < m_emitterCount; ++i) {
    // A disabled emitter is left as it is: its particles do not age and its sprite group is not
    // refilled.
    if (m_emitters[i].enabled) UpdateEmitter(m_emitters[i], m_groupSlots[i], dt);
  }
}

void CParticleSystem::UpdateEmitter(SEmitter& e, int32_t groupSlot, float dt) {
  // Emission count: the whole particles owed are taken away whether or not
  // they are born, so what is owed during a pause is dropped.
  e.emitAccumulator += dt * e.rate;
  // The fraction is carried over. At a rate of 120 and steps of 0.02 seconds, 2.4 are owed: two
  // are born and 0.4 remains, then 2.8 gives two again, then 3.2 gives three.
  float owed = std::trunc(e.emitAccumulator);
  if (std::isfinite(owed)) {
    e.emitAccumulator -= owed;
  } else {
    // An infinite or undefined value would otherwise stay in the accumulator for good and could
    // not be converted to a count.
    e.emitAccumulator = 0.0f;
    owed = 0.0f;
  }

  // The on/off cycle.
  e.cycleTime += dt;
  const float cycle = e.onTime + e.offTime;
  // With onTime 1 and offTime 2, a cycleTime of 3.1 wraps to 0.1 and births resume. Keeping the
  // remainder holds the rhythm steady.
  if (cycle <= e.cycleTime) e.cycleTime -= cycle;

  // Births into the ring, overwriting its oldest particles.
  if (m_emitting && e.cycleTime < e.onTime && owed >= 1.0f && e.capacity > 0) {
    int32_t births = 0;
    if (owed <= static_cast<float>(e.capacity)) {
      births = static_cast<int32_t>(owed);
    } else {
      // More births than the ring holds: the earlier ones would be overwritten
      // within this frame, so only the last capacity are made, in the places
      // they would take.
      const int32_t shift = static_cast<int32_t>(std::fmod(static_cast<double>(owed), e.capacity));
      // With capacity 10, next at place 4 and 23 owed, the shift is 3 and next becomes place 7.
      // Ten births then go once round and end at 7, just where 23 single births would. The
      // remainder is taken in double because owed may exceed an int32_t.
      e.next = e.first + (e.next - e.first + shift) % e.capacity;
      births = e.capacity;
    }
    for (int32_t b = 0; b < births; ++b) {
      SParticle& p = m_particles[e.next];
      p.alive = true;
      p.position = e.position;
      // The random values are drawn in separate statements, so their order is fixed: speed, z, y,
      // x. Reordering them would give the particles different values from the same random
      // sequence.
      const float s = RandomAround(e.speed, e.speedSpread);
      const float z = RandomAround(e.direction.z, e.directionSpread.z);
      const float y = RandomAround(e.direction.y, e.directionSpread.y);
      const float x = RandomAround(e.direction.x, e.directionSpread.x);
      // The direction is brought to unit length first, so its spread changes where a particle goes
      // and s alone sets how fast.
      p.velocity = SVector3(x, y, z).Normalised() * s;
      p.size = RandomAround(e.size, e.sizeSpread);
      p.life = e.lifetime;
      e.next += 1;
      // next stays within this emitter's ring; running past its end would overwrite the following
      // emitter's particles.
      if (e.next - e.first == e.capacity) e.next = e.first;
    }
  }

  // Damping is the share of velocity kept after one second, and the power makes it independent of
  // the frame rate. With 0.7, two steps of half a second each keep about 0.837, together 0.7
  // again.
  const float damp = static_cast<float>(std::pow(static_cast<double>(e.damping), static_cast<double>(dt)));
  CSpriteGroup* group = m_spriteGroups ? m_spriteGroups->GetGroup(groupSlot) : nullptr;
  // The group is emptied before it is refilled, so particles that died leave no sprite behind.
  if (group) group->Clear();

  const SVector3 white(1.0f, 1.0f, 1.0f);
  const int32_t end = e.first + e.capacity;
  for (int32_t j = e.first; j < end; ++j) {
    SParticle& p = m_particles[j];
    if (!p.alive) continue;
    // Particles born above pass through this loop in the same call, so they already age and move
    // by dt. A life of exactly 0 is still drawn.
    p.life -= dt;
    if (p.life < 0.0f) {
      p.alive = false;
      continue;
    }

    SVector3 pull(0.0f, 0.0f, 0.0f);
    for (uint32_t k = 0; k < e.attractorCount; ++k) {
      const SAttractor& a = e.attractors[k];
      const SVector3 d = a.position - p.position;
      const float distance = d.Length();
      // d keeps its length, so the pull grows with distance before the divisor weakens it. With
      // strength, linear and quadratic at 1 and a distance of 2, the divisor is 7 and the pull has
      // length 2/7.
      pull += d * (a.strength / (1.0f + a.linear * distance + a.quadratic * distance * distance));
    }
    p.velocity += (e.acceleration + pull) * dt;
    p.velocity.ScaleInPlace(damp);
    // Uses the velocity already accelerated and damped in this step; moving first would change the
    // paths.
    p.position += p.velocity * dt;

    const SVector3 colour = e.useColours ? ColourAt(e, p.life) : white;
    // The transform is applied only to the sprite, while positions stay in the system's own space.
    // A changed transform therefore carries the living particles along.
    if (group) group->AddSprite(m_transform.TransformPoint(p.position), colour, p.size);
  }
}
