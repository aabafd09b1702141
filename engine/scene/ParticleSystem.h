#pragma once
// A particle system: a small set of emitters read from an OVPSF file under
// "Data\Particle Systems\" with one surface from the surface file of the same
// name. Each emitter owns a ring of particles born at a steady rate (in on/off
// pulses when asked), moved by a constant acceleration, point attractors and
// damping, coloured over their life, and dead after a fixed lifetime. Every
// frame each emitter refills its own sprite group with one sprite per living
// particle; the render passes draw the groups.
#include <cstdint>

#include "engine/render/Math.h"
#include "engine/resources/Surface.h"

class CFile;
class CFileManager;
class CMemoryManager;
class CMessageManager;
class CShaderManager;
class CSpriteGroupManager;
class CTimer;

// A point that pulls particles towards it, weaker with distance.
struct SAttractor {
  SVector3 position;
  float strength;
  float linear;
  float quadratic;
};

struct SEmitter {
  static constexpr uint32_t kMaxAttractors = 4;
  static constexpr int kColourCount = 12;

  bool enabled;              // false: the emitter is not run at all
  float onTime;              // seconds of emission per cycle
  float offTime;             // seconds of pause per cycle
  SVector3 position;         // birth point in the system's space
  SVector3 direction;        // mean direction of birth
  SVector3 directionSpread;  // +- range per component of the direction
  float rate;                // particles per second
  float speed;               // mean birth speed
  float speedSpread;         // +- range of the speed
  float size;                // mean sprite size
  float sizeSpread;          // +- range of the size
  float lifetime;            // seconds
  float damping;             // fraction of the velocity kept after one second
  SVector3 acceleration;     // constant acceleration, such as gravity
  uint32_t attractorCount;
  SAttractor attractors[kMaxAttractors];
  bool useColours;                 // false: every particle is white
  SVector3 colours[kColourCount];  // index 0 at death ... index 11 at birth
  // Run-time state.
  int32_t capacity;       // particles of this emitter
  int32_t first;          // index of its first particle in the system's array
  int32_t next;           // index where the next particle is born
  float emitAccumulator;  // fractional particles owed
  float cycleTime;        // seconds into the current on/off cycle
};

struct SParticle {
  bool alive;
  SVector3 position;  // system space
  SVector3 velocity;
  float size;
  float life;  // seconds left
};
static_assert(sizeof(SParticle) == 36, "a particle is a 36-byte record");

class CParticleSystem {
 public:
  static constexpr int32_t kVersion = 100;
  static constexpr int kHeaderSize = 16;
  // Bytes of an emitter block without its attractors, and of one attractor.
  static constexpr int kEmitterBlockSize = 234;
  static constexpr int kAttractorSize = 24;
  // The most particles one system holds, and the most emitters (each needs a
  // sprite group of its own, and the engine has 256).
  static constexpr uint32_t kMaxParticles = 65536;
  static constexpr uint32_t kMaxEmitters = 256;

  CParticleSystem() = default;
  ~CParticleSystem() = default;
  CParticleSystem(const CParticleSystem&) = delete;
  CParticleSystem& operator=(const CParticleSystem&) = delete;

  // Reads "Data\Particle Systems\<fileName>" through the file manager and the
  // surface file beside it, then starts the system. False after an error line,
  // with the system empty.
  bool Load(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, CTimer* timer,
            CShaderManager* shaders, CSpriteGroupManager* spriteGroups, const char* fileName);
  // The same on a particle file that is open already; path names it in the
  // messages and, with its last three characters replaced by "srf", gives the
  // surface file.
  bool LoadFromFile(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, CTimer* timer,
                    CShaderManager* shaders, CSpriteGroupManager* spriteGroups, CFile& file,
                    const char* path);
  // The built-in system: a steady spray of short-lived white sparks flying out
  // from the origin in all directions, drawn additively.
  void BuildDefault(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, CTimer* timer,
                    CShaderManager* shaders, CSpriteGroupManager* spriteGroups);
  // Back to empty: the sprite groups and all arrays are given back.
  void Reset();

  void SetTransform(const SMatrix4& matrix) { m_transform = matrix; }
  void Activate() { m_active = true; }
  // One frame with the timer's frame time.
  void Update();
  // One frame of dt seconds.
  void Update(float dt);

  // Particles an emitter needs: trunc (lifetime x rate x 1.1), or -1 when that
  // is not a number, below 0 or above kMaxParticles.
  static int32_t CapacityOf(float lifetime, float rate);
  // The colour of a particle with life seconds left, between the emitter's
  // twelve colours (used when its useColours is set).
  static SVector3 ColourAt(const SEmitter& emitter, float life);
  // The emitter of the default system, with its ring placed at 0.
  static SEmitter DefaultEmitter();

  // Read access for the scene, the tool and tests.
  bool IsEmpty() const { return m_empty; }
  bool IsActive() const { return m_active; }
  bool IsEmitting() const { return m_emitting; }
  const SMatrix4& GetTransform() const { return m_transform; }
  uint32_t GetEmitterCount() const { return m_emitterCount; }
  uint32_t GetTotalCapacity() const { return m_totalCapacity; }
  const SEmitter* GetEmitter(uint32_t i) const { return i < m_emitterCount ? &m_emitters[i] : nullptr; }
  SEmitter* GetEmitter(uint32_t i) { return i < m_emitterCount ? &m_emitters[i] : nullptr; }
  const SParticle* GetParticle(uint32_t i) const { return i < m_totalCapacity ? &m_particles[i] : nullptr; }
  // The sprite-group slot of an emitter, or -1.
  int32_t GetGroupSlot(uint32_t i) const { return i < m_emitterCount && m_groupSlots ? m_groupSlots[i] : -1; }
  const SSurface& GetSurface() const { return m_surface; }

 private:
  void StorePointers(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, CTimer* timer,
                     CShaderManager* shaders, CSpriteGroupManager* spriteGroups);
  // Reads the header and every emitter; false after an error line.
  bool ReadFile(CFile& file, const char* path);
  void Allocate(uint32_t emitterCount, uint32_t totalCapacity);
  // Places each emitter's ring after the one before and clears its run state.
  void PlaceRings();
  void Start();
  void UpdateEmitter(SEmitter& e, int32_t groupSlot, float dt);

  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  CFileManager* m_files = nullptr;
  CTimer* m_timer = nullptr;
  CShaderManager* m_shaders = nullptr;
  CSpriteGroupManager* m_spriteGroups = nullptr;
  bool m_empty = true;
  bool m_active = false;
  SMatrix4 m_transform = SMatrix4::Identity();
  SParticle* m_particles = nullptr;
  int32_t* m_groupSlots = nullptr;
  bool m_emitting = false;
  uint32_t m_emitterCount = 0;
  uint32_t m_totalCapacity = 0;
  SEmitter* m_emitters = nullptr;
  SSurface m_surface{};
};
