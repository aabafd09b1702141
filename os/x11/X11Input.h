#pragma once
// The keyboard and pointer of the X server, read as global state whether or
// not any window of the program has the focus: XQueryKeymap for the keys and
// XQueryPointer for the pointer's position and buttons.
#include <cstdint>

#include "os/Input.h"

namespace os::x11 {

// One row of the translation from the X keyboard's key names (the names the
// keyboard description gives each physical key, such as "ESC", "AE01",
// "RTRN") to scan codes. The names name positions on the keyboard, not
// symbols, so the result does not depend on the layout or on the server's
// key-code numbering.
struct SKeyNameCode {
  const char* name;
  uint8_t scanCode;
};

// The whole translation, and its length.
const SKeyNameCode* KeyNameCodes(int& count);
// The scan code of an X key name (at most four characters, as the keyboard
// description stores them, not necessarily terminated); 0 when the name is
// not in the table.
uint8_t ScanCodeOfKeyName(const char* name, int length);

// The X11 devices. Open fails when no display can be opened. The state is
// followed through the input extension's raw events where the server has
// them, else asked for in every frame.
IInputDevices& InputDevices();
// The same, always asking for the state in every frame.
IInputDevices& PolledInputDevices();

}  // namespace os::x11
