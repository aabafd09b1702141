#pragma once
// The keyboard and the mouse as the input manager reads them once a frame:
// the whole keyboard as 256 bytes indexed by the keyboard's scan codes (the
// numbering the key-name table uses: 1 Escape, 28 Enter, 184 the right Alt
// key...), and the mouse's movement since the previous read with its eight
// buttons. Both are read in the background, whether or not the program's
// window has the keyboard focus.
//
// The devices belong to an input driver chosen at run time from the core's
// list (os/Input.cpp): the window system's own global state on X11 ("x11"),
// SDL's state of the program's window where no X display opens ("sdl").
// Tests install a fake one.
#include <cstdint>

namespace os {

// The mouse since the previous read, in device counts, and its buttons
// (non-zero while down; 0 left, 1 right, 2 middle, then the side buttons).
struct SMouseState {
  int32_t x;
  int32_t y;
  int32_t z;  // the wheel
  uint8_t buttons[8];
};

class IInputDevices {
 public:
  virtual ~IInputDevices() = default;

  // Opens the connection to the devices; false when there is none to open.
  virtual bool Open() = 0;
  // Harmless when not open.
  virtual void Close() = 0;
  // The name of the devices' source, for the log ("X11", "SDL").
  virtual const char* GetName() const = 0;

  // The keyboard: every byte of a key that is down becomes 0x80, the others
  // are left as they are. False when the device could not be read.
  virtual bool ReadKeyboard(uint8_t keys[256]) = 0;
  // The mouse's movement since the previous read and its buttons; false when
  // the device could not be read.
  virtual bool ReadMouse(SMouseState& state) = 0;
  // Opens a device again after a failed read (a lost connection); true when
  // the next read may succeed.
  virtual bool Reacquire() = 0;
};

// A backend's devices, and its entry: its name and how to make them. A
// backend declares its entry in os/Backends.h; the core lists it in
// os/Input.cpp.
struct SInputDriver {
  const char* name;
  IInputDevices* devices;
};
struct SInputBootstrap {
  const char* name;
  const char* description;
  const SInputDriver* (*create)();  // none when the backend cannot run here (no X display)
};

// Makes the named driver the one every later Open of the platform's devices
// uses, with no other standing in when it cannot run; none or empty returns
// to the first entry that runs. False, keeping the choice, when there is no
// driver of that name.
bool SelectInputDriver(const char* name);
// Installs devices for every later Open; none returns to the platform's own.
// The devices must outlive their use.
void InstallInputDevices(IInputDevices* devices);
// The installed devices, else the platform's own, which take the chosen
// driver at Open: the X11 server's global state when a display can be
// opened, SDL's state otherwise.
IInputDevices& ActiveInputDevices();

}  // namespace os
