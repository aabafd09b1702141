// The table of particle systems and its once-a-frame update.
#include "engine/scene/ParticleSystemManager.h"

namespace {

const char* const kOverflowText = "Particle System manager: buffer is overflowed";

}  // namespace

void CParticleSystemManager::Initialise(const SEngineServices& services, CShaderManager* shaders,
                                        CSpriteGroupManager* spriteGroups) {
  // On a repeated call this resets the old systems and releases their table before m_memory and
  // the other pointers are replaced.
  Shutdown();
  m_messages = services.messages;
  m_memory = services.memory;
  m_files = services.files;
  m_timer = services.timer;
  m_shaders = shaders;
  m_spriteGroups = spriteGroups;
  m_systems.Initialise(m_messages, m_memory, kOverflowText);
}

void CParticleSystemManager::Shutdown() {
  if (!m_systems.IsInitialised()) return;
  // The defaulted destructor of a system gives nothing back, so each slot, used or free, is Reset
  // while the table still exists; after Release the systems could no longer be reached.
  for (int i = 0; i < kCapacity; ++i) m_systems[i].Reset();
  m_systems.Release();
}

int CParticleSystemManager::AllocateSystem() {
  return m_systems.AcquireSlot();
}

CParticleSystem* CParticleSystemManager::GetSystem(int slot) {
  return m_systems.IsUsed(slot) ? &m_systems[slot] : nullptr;
}

// False has two meanings: a null system, where nothing was done, or a failed file, after which the
// system holds the built-in default.
bool CParticleSystemManager::LoadSystem(CParticleSystem* system, const char* fileName) {
  if (!system) return false;
  if (system->Load(m_messages, m_memory, m_files, m_timer, m_shaders, m_spriteGroups, fileName)) return true;
  system->BuildDefault(m_messages, m_memory, m_files, m_timer, m_shaders, m_spriteGroups);
  return false;
}

void CParticleSystemManager::UpdateSystems() {
  if (!m_systems.IsInitialised()) return;
  // A used slot whose system was not activated is passed over.
  m_systems.ForEachUsed([](int, CParticleSystem& system) {
    if (system.IsActive()) system.Update();
  });
}
