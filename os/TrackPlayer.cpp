// The core of the track players: the list of backends and the choice among them.
#include "os/TrackPlayer.h"

#include "os/BackendChoice.h"
#include "os/Backends.h"

namespace os {

namespace {

const STrackPlayerBootstrap* const kBootstraps[] = {
#ifdef OV_HAVE_GST
    &kGstTrackPlayerBootstrap,
#endif
    nullptr,
};

CBackendChoice<STrackPlayerBootstrap> g_choice(kBootstraps);

}  // namespace

bool SelectTrackPlayer(const char* name) {
  return g_choice.Select(name);
}

std::unique_ptr<ITrackPlayer> CreateTrackPlayer() {
  return g_choice.Create();
}

}  // namespace os
