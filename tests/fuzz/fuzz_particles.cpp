// The input as a particle file, with a valid surface file beside it in a
// theme pack: read by the engine's particle reader, then run for a few
// frames. A refused input must leave the system empty with an error line; an
// accepted one must keep every ring inside its particle array and never show
// more sprites than particles are alive.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/resources/File.h"
#include "engine/resources/FileManager.h"
#include "engine/resources/PackWriter.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/SpriteGroup.h"
#include "engine/resources/SurfaceWriter.h"
#include "engine/scene/ParticleSystem.h"
#include "os/TemporaryFolder.h"

namespace {

const char kPath[] = "Data\\Particle Systems\\input.psf";

std::string g_folder;
// Never initialised: the managers' own messages are formatted but not logged.
CMessageManager g_messages;
CMemoryManager g_memory;
CFileManager g_files;
CTimer g_timer;
CNumberedTextureCalls g_calls;
CShaderManager g_shaders;
CSpriteGroupManager g_groups;

void WriteThemePack() {
  SSurface surface;
  MakeDefaultSurfaceRecord("empty", surface);
  surface.layers[0].flags = SurfaceBlend_;
  surface.layers[0].blendSrc = BlendOne_;
  surface.layers[0].blendDst = BlendOne_;
  CSurfaceWriter surfaces;
  std::vector<unsigned char> bytes;
  std::string error;
  if (!surfaces.Add(surface) || !surfaces.Build(bytes, error)) abort();
  CPackWriter pack;
  if (!pack.Add("Data\\Particle Systems\\input.srf", bytes.data(), bytes.size())) abort();
  if (!pack.WriteTo(g_folder + "/pack0.pak", error)) abort();
}

void CheckAccepted(CParticleSystem& system) {
  if (system.IsEmpty() || system.GetEmitterCount() > CParticleSystem::kMaxEmitters ||
      system.GetTotalCapacity() > CParticleSystem::kMaxParticles)
    abort();
  int64_t end = 0;
  for (uint32_t i = 0; i < system.GetEmitterCount(); ++i) {
    const SEmitter& e = *system.GetEmitter(i);
    if (e.capacity < 0 || e.first != end || e.attractorCount > SEmitter::kMaxAttractors) abort();
    end += e.capacity;
  }
  if (end > system.GetTotalCapacity()) abort();

  const float frames[] = {0.1f, 0.0f, 0.02f, 0.1f, 0.05f};
  for (float dt : frames) {
    system.Update(dt);
    for (uint32_t i = 0; i < system.GetEmitterCount(); ++i) {
      const SEmitter& e = *system.GetEmitter(i);
      if (e.capacity > 0 && (e.next < e.first || e.next >= e.first + e.capacity)) abort();
      const CSpriteGroup* group = g_groups.GetGroup(system.GetGroupSlot(i));
      if (!group) abort();
      if (!e.enabled) continue;
      int alive = 0;
      for (int32_t j = e.first; j < e.first + e.capacity; ++j)
        alive += system.GetParticle(static_cast<uint32_t>(j))->alive ? 1 : 0;
      if (group->GetCount() != alive) abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_folder = os::MakeTemporaryFolder("fuzz_particles-");
  if (g_folder.empty()) std::abort();
  std::atexit([] {
    g_groups.Shutdown();
    g_shaders.Shutdown();
    g_files.Shutdown();
    g_memory.Release();
    os::RemoveFolderTree(g_folder);
  });
  WriteThemePack();
  g_memory.Initialise(&g_messages);
  g_files.Initialise(&g_messages, &g_memory, g_folder.c_str());
  g_timer.Initialise();
  g_shaders.Initialise({&g_messages, &g_memory, &g_files, &g_timer}, nullptr, nullptr, &g_calls);
  g_groups.Initialise(&g_messages, &g_memory, nullptr, &g_shaders);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1u << 24) return 0;
  // A fresh log for every input: the store counts this input's errors only.
  CMessageManager messages;
  messages.Initialise(g_folder.c_str(), "fuzz");
  CFile file;
  if (!file.Open(&messages, &g_memory, kPath, CFileCore::kModeRead, true, static_cast<int32_t>(size), data))
    abort();
  CParticleSystem system;
  const bool loaded =
      system.LoadFromFile(&messages, &g_memory, &g_files, &g_timer, &g_shaders, &g_groups, file, kPath);
  if (loaded) {
    CheckAccepted(system);
  } else {
    bool reported = false;
    for (int i = 0; i < messages.GetCount(); ++i) reported |= messages.GetKind(i) == CMessageManager::Error_;
    if (!system.IsEmpty() || !reported) abort();
  }
  system.Reset();
  // Every sprite group went back with the system.
  if (g_groups.GetGroup(0) != nullptr) abort();
  return 0;
}
