// The list of video drivers and the choice of the active one. Each backend
// fills the entry of its drivers; the list and the choice by name are kept
// here once, whatever backends the build has.
#include <cstring>

#include "os/Backends.h"
#include "os/Window.h"

namespace os {
namespace {

// In the order of preference.
const SVideoBootstrap* const kBootstraps[] = {
    &kSdlVideoBootstrap,
    &kOffscreenVideoBootstrap,
    &kFakeVideoBootstrap,
    nullptr,
};

const SVideoDriver* g_installed = nullptr;

const SVideoDriver& FirstDriver() {
  static const SVideoDriver* first = [] {
    for (const SVideoBootstrap* const* entry = kBootstraps; *entry; ++entry)
      if (const SVideoDriver* driver = (*entry)->create()) return driver;
    return static_cast<const SVideoDriver*>(nullptr);
  }();
  return *first;
}

}  // namespace

const SVideoBootstrap* const* VideoBootstraps() {
  return kBootstraps;
}

bool SelectVideoDriver(const char* name) {
  if (!name || !*name) {
    g_installed = nullptr;
    return true;
  }
  for (const SVideoBootstrap* const* entry = kBootstraps; *entry; ++entry) {
    if (std::strcmp((*entry)->name, name) != 0) continue;
    const SVideoDriver* driver = (*entry)->create();
    if (!driver) return false;
    g_installed = driver;
    return true;
  }
  return false;
}

void InstallVideoDriver(const SVideoDriver* driver) {
  g_installed = driver;
}

const SVideoDriver& ActiveVideoDriver() {
  return g_installed ? *g_installed : FirstDriver();
}

IDisplay& ActiveDisplay() {
  return *ActiveVideoDriver().display;
}

IWindowSystem& ActiveWindowSystem() {
  return *ActiveVideoDriver().windows;
}

}  // namespace os
