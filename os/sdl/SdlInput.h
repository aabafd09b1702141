#pragma once
// SDL's keyboard and mouse state of the program's window, the input devices
// where no X display can be opened (the "sdl" entry of os/Input.cpp).
#include <cstdint>

namespace os::sdl {

// The scan code of the key-name table for an SDL scan code (SDL_Scancode);
// 0 when the key has none.
uint8_t ScanCodeOfSdlScancode(int sdlScancode);

}  // namespace os::sdl
