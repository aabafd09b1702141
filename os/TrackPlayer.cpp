// The core of the track players: the list of backends and the choice among them.
#include "os/TrackPlayer.h"

#include <cstring>

#include "os/Backends.h"

namespace os {

namespace {

const STrackPlayerBootstrap* const kBootstraps[] = {
#ifdef OV_HAVE_GST
    &kGstTrackPlayerBootstrap,
#endif
    nullptr,
};

const STrackPlayerBootstrap* g_chosen = nullptr;

}  // namespace

bool SelectTrackPlayer(const char* name) {
  for (const STrackPlayerBootstrap* entry : kBootstraps) {
    if (!entry || !name || std::strcmp(entry->name, name) != 0) continue;
    g_chosen = entry;
    return true;
  }
  return false;
}

std::unique_ptr<ITrackPlayer> CreateTrackPlayer() {
  if (g_chosen) return g_chosen->create();
  for (const STrackPlayerBootstrap* entry : kBootstraps) {
    if (!entry) continue;
    if (std::unique_ptr<ITrackPlayer> made = entry->create()) return made;
  }
  return nullptr;
}

}  // namespace os
