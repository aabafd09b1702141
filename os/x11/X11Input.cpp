#include "os/x11/X11Input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cmath>
#include <cstring>

#include "os/Backends.h"
#include "os/x11/X11Errors.h"

namespace os::x11 {
namespace {

constexpr SKeyNameCode kKeyNameCodes[] = {
    {"ESC", 0x01},  {"AE01", 0x02}, {"AE02", 0x03}, {"AE03", 0x04}, {"AE04", 0x05}, {"AE05", 0x06},
    {"AE06", 0x07}, {"AE07", 0x08}, {"AE08", 0x09}, {"AE09", 0x0A}, {"AE10", 0x0B}, {"AE11", 0x0C},
    {"AE12", 0x0D}, {"BKSP", 0x0E}, {"TAB", 0x0F},  {"AD01", 0x10}, {"AD02", 0x11}, {"AD03", 0x12},
    {"AD04", 0x13}, {"AD05", 0x14}, {"AD06", 0x15}, {"AD07", 0x16}, {"AD08", 0x17}, {"AD09", 0x18},
    {"AD10", 0x19}, {"AD11", 0x1A}, {"AD12", 0x1B}, {"RTRN", 0x1C}, {"LCTL", 0x1D}, {"AC01", 0x1E},
    {"AC02", 0x1F}, {"AC03", 0x20}, {"AC04", 0x21}, {"AC05", 0x22}, {"AC06", 0x23}, {"AC07", 0x24},
    {"AC08", 0x25}, {"AC09", 0x26}, {"AC10", 0x27}, {"AC11", 0x28}, {"TLDE", 0x29}, {"LFSH", 0x2A},
    {"BKSL", 0x2B}, {"AB01", 0x2C}, {"AB02", 0x2D}, {"AB03", 0x2E}, {"AB04", 0x2F}, {"AB05", 0x30},
    {"AB06", 0x31}, {"AB07", 0x32}, {"AB08", 0x33}, {"AB09", 0x34}, {"AB10", 0x35}, {"RTSH", 0x36},
    {"KPMU", 0x37}, {"LALT", 0x38}, {"SPCE", 0x39}, {"CAPS", 0x3A}, {"FK01", 0x3B}, {"FK02", 0x3C},
    {"FK03", 0x3D}, {"FK04", 0x3E}, {"FK05", 0x3F}, {"FK06", 0x40}, {"FK07", 0x41}, {"FK08", 0x42},
    {"FK09", 0x43}, {"FK10", 0x44}, {"NMLK", 0x45}, {"SCLK", 0x46}, {"KP7", 0x47},  {"KP8", 0x48},
    {"KP9", 0x49},  {"KPSU", 0x4A}, {"KP4", 0x4B},  {"KP5", 0x4C},  {"KP6", 0x4D},  {"KPAD", 0x4E},
    {"KP1", 0x4F},  {"KP2", 0x50},  {"KP3", 0x51},  {"KP0", 0x52},  {"KPDL", 0x53}, {"LSGT", 0x56},
    {"FK11", 0x57}, {"FK12", 0x58}, {"KPEN", 0x9C}, {"RCTL", 0x9D}, {"KPDV", 0xB5}, {"PRSC", 0xB7},
    {"SYRQ", 0xB7}, {"RALT", 0xB8}, {"ALGR", 0xB8}, {"PAUS", 0xC5}, {"BRK", 0xC5},  {"HOME", 0xC7},
    {"UP", 0xC8},   {"PGUP", 0xC9}, {"LEFT", 0xCB}, {"RGHT", 0xCD}, {"END", 0xCF},  {"DOWN", 0xD0},
    {"PGDN", 0xD1}, {"INS", 0xD2},  {"DELE", 0xD3}, {"LWIN", 0xDB}, {"LMTA", 0xDB}, {"RWIN", 0xDC},
    {"RMTA", 0xDC}, {"COMP", 0xDD}, {"MENU", 0xDD},
};

// X pointer buttons 1, 3 and 2 are the left, right and middle buttons; 4 to
// 7 are the wheel, whose clicks hold no state; 8 and 9 are the side buttons.
constexpr unsigned kButtonMasks[3] = {Button1Mask, Button3Mask, Button2Mask};
constexpr int kButtonOfX[10] = {-1, 0, 2, 1, -1, -1, -1, -1, 3, 4};

// Two ways to follow the devices. With the input extension's raw events
// (version 2.1 and later, which sends them to every client that asks on the
// root window, whoever has the focus or a grab) the state is kept up to date
// from the events, and a frame without input costs no request to the server.
// Without them the keymap and the pointer are asked for in every frame.
class CX11Input final : public IInputDevices {
 public:
  explicit CX11Input(bool rawEvents) : m_rawAllowed(rawEvents) {}

  bool Open() override {
    if (m_display) return true;
    m_display = XOpenDisplay(nullptr);
    if (!m_display) return false;
    BuildKeyTable();
    m_raw = m_rawAllowed && SelectRawEvents();
    // The state at the start: keys already held, the pointer's place.
    QueryKeymap();
    unsigned mask = 0;
    QueryPointer(m_lastX, m_lastY, mask);
    std::memset(m_buttons, 0, sizeof m_buttons);
    for (int i = 0; i < 3; ++i) m_buttons[i] = (mask & kButtonMasks[i]) ? 0x80 : 0;
    m_moved = false;
    m_countsX = 0.0;
    m_countsY = 0.0;
    std::memset(m_deviceModes, 0, sizeof m_deviceModes);
    return true;
  }

  void Close() override {
    if (m_display) XCloseDisplay(m_display);
    m_display = nullptr;
  }

  const char* GetName() const override { return "X11"; }

  bool ReadKeyboard(uint8_t keys[256]) override {
    if (!m_display) return false;
    if (m_raw)
      TakeEvents();
    else
      QueryKeymap();
    for (int keycode = 8; keycode < 256; ++keycode)
      if (m_keysDown[keycode])
        if (const uint8_t code = m_scanCodes[keycode]) keys[code] = 0x80;
    return true;
  }

  bool ReadMouse(SMouseState& state) override {
    if (!m_display) return false;
    state.x = 0;
    state.y = 0;
    state.z = 0;
    if (m_raw) {
      TakeEvents();
      // Whole counts; a high-resolution mouse's fractions carry over.
      const double wholeX = std::trunc(m_countsX);
      const double wholeY = std::trunc(m_countsY);
      state.x = static_cast<int32_t>(wholeX);
      state.y = static_cast<int32_t>(wholeY);
      m_countsX -= wholeX;
      m_countsY -= wholeY;
    }
    // The pointer's place is asked for only after an absolute device moved.
    if (!m_raw || m_moved) {
      int rootX = 0;
      int rootY = 0;
      unsigned mask = 0;
      if (!QueryPointer(rootX, rootY, mask)) return false;
      state.x += rootX - m_lastX;
      state.y += rootY - m_lastY;
      m_lastX = rootX;
      m_lastY = rootY;
      m_moved = false;
      if (!m_raw)
        for (int i = 0; i < 3; ++i) m_buttons[i] = (mask & kButtonMasks[i]) ? 0x80 : 0;
    }
    std::memcpy(state.buttons, m_buttons, sizeof state.buttons);
    return true;
  }

  bool Reacquire() override { return m_display != nullptr; }

 private:
  bool SelectRawEvents() {
    int event = 0;
    int error = 0;
    if (!XQueryExtension(m_display, "XInputExtension", &m_opcode, &event, &error)) return false;
    int major = 2;
    int minor = 1;
    if (XIQueryVersion(m_display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1))
      return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{};
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    CaughtErrors errors(m_display);
    for (int screen = 0; screen < ScreenCount(m_display); ++screen)
      XISelectEvents(m_display, RootWindow(m_display, screen), &mask, 1);
    return !errors.Failed();
  }

  // Every event that has arrived, without waiting for more.
  void TakeEvents() {
    while (XPending(m_display) > 0) {
      XEvent event;
      XNextEvent(m_display, &event);
      XGenericEventCookie& cookie = event.xcookie;
      if (cookie.type != GenericEvent || cookie.extension != m_opcode) continue;
      if (!XGetEventData(m_display, &cookie)) continue;
      const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
      switch (cookie.evtype) {
        case XI_RawKeyPress:
        case XI_RawKeyRelease:
          if (raw->detail >= 0 && raw->detail < 256)
            m_keysDown[raw->detail] = cookie.evtype == XI_RawKeyPress;
          break;
        case XI_RawButtonPress:
        case XI_RawButtonRelease:
          if (raw->detail >= 0 && raw->detail < 10 && kButtonOfX[raw->detail] >= 0)
            m_buttons[kButtonOfX[raw->detail]] = cookie.evtype == XI_RawButtonPress ? 0x80 : 0;
          break;
        case XI_RawMotion:
          TakeMotion(*raw);
          break;
        default:
          break;
      }
      XFreeEventData(m_display, &cookie);
    }
  }

  // A relative device (a mouse) moves by its raw values, in device counts.
  // An absolute one (a tablet, the pointer of a virtual machine) gives
  // places; its movement is then read from the pointer's place.
  void TakeMotion(const XIRawEvent& raw) {
    if (!IsRelative(raw.sourceid)) {
      m_moved = true;
      return;
    }
    int value = 0;
    for (int axis = 0; axis < raw.valuators.mask_len * 8; ++axis) {
      if (!XIMaskIsSet(raw.valuators.mask, axis)) continue;
      if (axis == 0) m_countsX += raw.raw_values[value];
      if (axis == 1) m_countsY += raw.raw_values[value];
      ++value;
    }
  }

  // Asked of the server once per device.
  bool IsRelative(int device) {
    if (device < 0 || device >= kDevices) return false;
    if (m_deviceModes[device] == 0) {
      m_deviceModes[device] = 2;
      int count = 0;
      CaughtErrors errors(m_display);
      XIDeviceInfo* info = XIQueryDevice(m_display, device, &count);
      for (int i = 0; info && i < count; ++i)
        for (int c = 0; c < info[i].num_classes; ++c) {
          const XIAnyClassInfo* any = info[i].classes[c];
          if (any->type != XIValuatorClass) continue;
          const auto* valuator = reinterpret_cast<const XIValuatorClassInfo*>(any);
          if (valuator->number <= 1 && valuator->mode == XIModeRelative) m_deviceModes[device] = 1;
        }
      if (info) XIFreeDeviceInfo(info);
    }
    return m_deviceModes[device] == 1;
  }

  void QueryKeymap() {
    char map[32] = {};
    XQueryKeymap(m_display, map);
    for (int keycode = 0; keycode < 256; ++keycode)
      m_keysDown[keycode] = (static_cast<unsigned char>(map[keycode / 8]) & (1u << (keycode % 8))) != 0;
  }

  // The pointer on the screen it is on, in that screen's root coordinates.
  bool QueryPointer(int& rootX, int& rootY, unsigned& mask) {
    Window root = 0;
    Window child = 0;
    int windowX = 0;
    int windowY = 0;
    const int screens = ScreenCount(m_display);
    for (int screen = 0; screen < screens; ++screen)
      if (XQueryPointer(m_display, RootWindow(m_display, screen), &root, &child, &rootX, &rootY, &windowX,
                        &windowY, &mask))
        return true;
    return false;
  }

  // Key code to scan code, through the names of the keyboard description.
  // A server without the keyboard extension leaves every key unnamed.
  void BuildKeyTable() {
    std::memset(m_scanCodes, 0, sizeof m_scanCodes);
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbQueryExtension(m_display, &opcode, &event, &error, &major, &minor)) return;
    CaughtErrors errors(m_display);
    XkbDescPtr keyboard = XkbGetMap(m_display, 0, XkbUseCoreKbd);
    if (!keyboard) return;
    if (XkbGetNames(m_display, XkbKeyNamesMask, keyboard) == Success && keyboard->names &&
        keyboard->names->keys) {
      for (int keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code && keycode < 256;
           ++keycode)
        m_scanCodes[keycode] = ScanCodeOfKeyName(keyboard->names->keys[keycode].name, XkbKeyNameLength);
    }
    XkbFreeKeyboard(keyboard, 0, True);
  }

  const bool m_rawAllowed;
  Display* m_display = nullptr;
  uint8_t m_scanCodes[256] = {};
  bool m_raw = false;
  int m_opcode = 0;
  bool m_keysDown[256] = {};  // by X key code
  uint8_t m_buttons[8] = {};
  bool m_moved = false;    // an absolute device moved
  double m_countsX = 0.0;  // relative movement not handed out yet
  double m_countsY = 0.0;
  static constexpr int kDevices = 256;
  uint8_t m_deviceModes[kDevices] = {};  // 0 not asked yet, 1 relative, 2 absolute
  int m_lastX = 0;
  int m_lastY = 0;
};

}  // namespace

const SKeyNameCode* KeyNameCodes(int& count) {
  count = static_cast<int>(sizeof kKeyNameCodes / sizeof kKeyNameCodes[0]);
  return kKeyNameCodes;
}

uint8_t ScanCodeOfKeyName(const char* name, int length) {
  int used = 0;
  while (used < length && name[used]) ++used;
  for (const SKeyNameCode& row : kKeyNameCodes)
    if (std::strlen(row.name) == static_cast<size_t>(used) && std::memcmp(row.name, name, used) == 0)
      return row.scanCode;
  return 0;
}

IInputDevices& InputDevices() {
  static CX11Input devices(true);
  return devices;
}

IInputDevices& PolledInputDevices() {
  static CX11Input devices(false);
  return devices;
}

namespace {

// The devices run only where a display opens; the connection opened to find
// out is the one the devices' own Open then keeps.
const SInputDriver* MakeX11Input() {
  static const SInputDriver driver{"x11", &InputDevices()};
  return driver.devices->Open() ? &driver : nullptr;
}

}  // namespace

}  // namespace os::x11

namespace os {

const SInputBootstrap kX11InputBootstrap{"x11", "the X server's global keyboard and pointer state",
                                         x11::MakeX11Input};

}  // namespace os
