#pragma once
// Input devices for tests: the keys that are down and the mouse's movement
// are set by the test; every read hands them out. Constructing one installs
// it; destroying it returns to the platform's own.
#include <cstdint>

#include "os/Input.h"

namespace os::fake {

class CFakeInput final : public IInputDevices {
 public:
  CFakeInput();
  ~CFakeInput() override;
  CFakeInput(const CFakeInput&) = delete;
  CFakeInput& operator=(const CFakeInput&) = delete;

  uint8_t keys[256] = {};  // 0x80 for a key that is down
  SMouseState mouse{};     // handed out by every read (the movement is not used up)
  bool failOpen = false;
  bool failReads = false;  // every read fails
  int reacquires = 0;
  bool open = false;

  // Holds the key of that scan code down (or lets it go).
  void Press(uint8_t scanCode, bool down = true) { keys[scanCode] = down ? 0x80 : 0; }

  bool Open() override;
  void Close() override { open = false; }
  const char* GetName() const override { return "fake"; }
  bool ReadKeyboard(uint8_t out[256]) override;
  bool ReadMouse(SMouseState& state) override;
  bool Reacquire() override {
    ++reacquires;
    return !failReads;
  }
};

}  // namespace os::fake
