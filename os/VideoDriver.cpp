// The list of video drivers and the choice of the active one. Each backend
// fills the entry of its drivers; the list and the choice by name are kept
// here once, whatever backends the build has.
#include "os/BackendChoice.h"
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
  const SVideoBootstrap* entry = FindBootstrap(kBootstraps, name);
  const SVideoDriver* driver = entry ? entry->create() : nullptr;
  if (!driver) return false;
  g_installed = driver;
  return true;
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
