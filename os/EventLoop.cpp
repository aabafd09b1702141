// The core of event loops: the list of backends and the choice among them.
#include "os/EventLoop.h"

#include "os/BackendChoice.h"
#include "os/Backends.h"

namespace os {

namespace {

const SEventLoopBootstrap* const kEventLoopBootstraps[] = {
    &kQtEventLoopBootstrap,
    nullptr,
};

CBackendChoice<SEventLoopBootstrap> g_choice(kEventLoopBootstraps);
IEventLoop* g_installed = nullptr;

}  // namespace

bool SelectEventLoopDriver(const char* name) {
  return g_choice.Select(name);
}

void InstallEventLoop(IEventLoop* loop) {
  g_installed = loop;
}

IEventLoop* ActiveEventLoop() {
  if (g_installed) return g_installed;
  const SEventLoopDriver* driver = g_choice.Create();
  return driver ? driver->loop : nullptr;
}

}  // namespace os
