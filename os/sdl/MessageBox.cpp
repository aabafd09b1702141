#include "os/MessageBox.h"

#include <SDL.h>

#include <cstdio>

#include "os/Environment.h"

namespace os {
namespace {

Uint32 BoxFlags(EMessageBoxKind kind) {
  switch (kind) {
    case EMessageBoxKind::Information:
      return SDL_MESSAGEBOX_INFORMATION;
    case EMessageBoxKind::Warning:
      return SDL_MESSAGEBOX_WARNING;
    case EMessageBoxKind::Error:
      break;
  }
  return SDL_MESSAGEBOX_ERROR;
}

bool HasDisplay() {
  return !EnvironmentVariable("DISPLAY").empty() || !EnvironmentVariable("WAYLAND_DISPLAY").empty();
}

// Shows the box on the display; false when SDL cannot show it there. SDL
// shows a box whether or not its video part is running, so nothing is
// started for it and SDL is left exactly as the caller had it.
bool ShowOnDisplay(const char* title, const char* text, EMessageBoxKind kind) {
  return SDL_ShowSimpleMessageBox(BoxFlags(kind), title, text, nullptr) == 0;
}

}  // namespace

void ShowMessageBox(const char* title, const char* text, EMessageBoxKind kind) {
  if (!title) title = "";
  if (!text) text = "";
  if (HasDisplay() && ShowOnDisplay(title, text, kind)) return;
  std::fprintf(stderr, "%s: %s\n", title, text);
  std::fflush(stderr);
}

}  // namespace os
