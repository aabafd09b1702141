/*
 * Stands in for the input devices while it lives, answering reads from its own fields, with
 * switches that make opening or reading fail.
 */
#include "os/fake/FakeInput.h"

#include <cstring>

namespace os::fake {

CFakeInput::CFakeInput() {
  InstallInputDevices(this);
}

CFakeInput::~CFakeInput() {
  // Devices installed by someone else in the meantime stay in place.
  if (&ActiveInputDevices() == this) InstallInputDevices(nullptr);
}

bool CFakeInput::Open() {
  open = !failOpen;
  return open;
}

bool CFakeInput::ReadKeyboard(uint8_t out[256]) {
  if (failReads) return false;
  for (int i = 0; i < 256; ++i)
    if (keys[i]) out[i] = 0x80;
  return true;
}

bool CFakeInput::ReadMouse(SMouseState& state) {
  if (failReads) return false;
  std::memcpy(&state, &mouse, sizeof state);
  return true;
}

}  // namespace os::fake
