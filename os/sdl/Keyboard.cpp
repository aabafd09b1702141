// SDL's keys as virtual-key codes: one table of SDL key codes (the key as the
// layout names it), and the letters by their position for layouts whose
// letters are of another alphabet.
#include "os/Keys.h"
#include "os/sdl/SdlVideo.h"

namespace os::sdl {
namespace {

// Each row is a run of SDL key codes and the virtual-key code of its first key, so F5 is 0x70 + 4
// = 0x74. F13 to F24 need a row of their own because SDL's codes do not run on from F12, and
// keypad 0 because SDL puts it after keypad 9.
constexpr SKeyRange kKeycodes[] = {
    {SDLK_a, SDLK_z, 'A'},
    {SDLK_0, SDLK_9, '0'},
    {SDLK_F1, SDLK_F12, 0x70},
    {SDLK_F13, SDLK_F24, 0x7C},
    {SDLK_KP_1, SDLK_KP_9, 0x61},
    {SDLK_BACKSPACE, SDLK_BACKSPACE, 0x08},
    {SDLK_TAB, SDLK_TAB, 0x09},
    {SDLK_RETURN, SDLK_RETURN, 0x0D},
    {SDLK_KP_ENTER, SDLK_KP_ENTER, 0x0D},
    {SDLK_LSHIFT, SDLK_LSHIFT, 0x10},
    {SDLK_RSHIFT, SDLK_RSHIFT, 0x10},
    {SDLK_LCTRL, SDLK_LCTRL, 0x11},
    {SDLK_RCTRL, SDLK_RCTRL, 0x11},
    {SDLK_LALT, SDLK_LALT, 0x12},
    {SDLK_RALT, SDLK_RALT, 0x12},
    {SDLK_PAUSE, SDLK_PAUSE, 0x13},
    {SDLK_CAPSLOCK, SDLK_CAPSLOCK, 0x14},
    {SDLK_ESCAPE, SDLK_ESCAPE, 0x1B},
    {SDLK_SPACE, SDLK_SPACE, 0x20},
    {SDLK_PAGEUP, SDLK_PAGEUP, 0x21},
    {SDLK_PAGEDOWN, SDLK_PAGEDOWN, 0x22},
    {SDLK_END, SDLK_END, 0x23},
    {SDLK_HOME, SDLK_HOME, 0x24},
    {SDLK_LEFT, SDLK_LEFT, 0x25},
    {SDLK_UP, SDLK_UP, 0x26},
    {SDLK_RIGHT, SDLK_RIGHT, 0x27},
    {SDLK_DOWN, SDLK_DOWN, 0x28},
    {SDLK_PRINTSCREEN, SDLK_PRINTSCREEN, 0x2C},
    {SDLK_INSERT, SDLK_INSERT, 0x2D},
    {SDLK_DELETE, SDLK_DELETE, 0x2E},
    {SDLK_LGUI, SDLK_LGUI, 0x5B},
    {SDLK_RGUI, SDLK_RGUI, 0x5C},
    {SDLK_APPLICATION, SDLK_APPLICATION, 0x5D},
    {SDLK_KP_0, SDLK_KP_0, 0x60},
    {SDLK_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0x6A},
    {SDLK_KP_PLUS, SDLK_KP_PLUS, 0x6B},
    {SDLK_KP_MINUS, SDLK_KP_MINUS, 0x6D},
    {SDLK_KP_PERIOD, SDLK_KP_PERIOD, 0x6E},
    {SDLK_KP_DIVIDE, SDLK_KP_DIVIDE, 0x6F},
    {SDLK_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 0x90},
    {SDLK_SCROLLLOCK, SDLK_SCROLLLOCK, 0x91},
    {SDLK_SEMICOLON, SDLK_SEMICOLON, 0xBA},
    {SDLK_EQUALS, SDLK_EQUALS, 0xBB},
    {SDLK_COMMA, SDLK_COMMA, 0xBC},
    {SDLK_MINUS, SDLK_MINUS, 0xBD},
    {SDLK_PERIOD, SDLK_PERIOD, 0xBE},
    {SDLK_SLASH, SDLK_SLASH, 0xBF},
    {SDLK_BACKQUOTE, SDLK_BACKQUOTE, 0xC0},
    {SDLK_LEFTBRACKET, SDLK_LEFTBRACKET, 0xDB},
    {SDLK_BACKSLASH, SDLK_BACKSLASH, 0xDC},
    {SDLK_RIGHTBRACKET, SDLK_RIGHTBRACKET, 0xDD},
    {SDLK_QUOTE, SDLK_QUOTE, 0xDE},
};

// SDL numbers the letter positions from A to Z without a gap, so one row covers them all.
constexpr SKeyRange kScancodes[] = {
    {SDL_SCANCODE_A, SDL_SCANCODE_Z, 'A'},
};

}  // namespace

uint32_t VirtualKeyOf(const SDL_Keysym& key) {
  // The layout's name must be tried first: on a French keyboard the key at the US Q position is
  // 'a' and has to give 'A', not 'Q'.
  if (const uint32_t code = os::VirtualKeyOf(kKeycodes, key.sym)) return code;
  // Reached by a Cyrillic letter, for example, whose key code is in no row; the key at the US A
  // position then gives 'A'. Other positions give 0.
  return os::VirtualKeyOf(kScancodes, static_cast<int32_t>(key.scancode));
}

}  // namespace os::sdl
