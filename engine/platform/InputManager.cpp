/*
 * Reads the keyboard and the mouse once a frame and turns them into key states and a scaled mouse
 * movement. Update fills m_keyState through ReadKeyboard, lets ReadMouse put the buttons behind
 * the keys, ends an old key message, then orients and scales the movement, smoothed first when the
 * console asks for it. IsKeyDown looks names up through GetKeyIndex and reads that shared array.
 * Until Initialise has opened the devices, a frame sees nothing pressed and no movement.
 */
#include "engine/platform/InputManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/console/ConfigManager.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "shared/base/Text.h"

// The array's size is fixed at kKeyNameCount, so a missing row would still compile and leave a
// null name at the end for GetKeyIndex to compare. Every index is below kKeyStateSize; IsKeyDown
// relies on that and checks no upper bound.
const SKeyName g_keyNames[kKeyNameCount] = {
    {"MOUSE1", 256},       {"MOUSE2", 257},     {"MOUSE3", 258},       {"MOUSE4", 259},
    {"MOUSE5", 260},       {"MOUSE6", 261},     {"MOUSE7", 262},       {"MOUSE8", 263},
    {"CAPS_LOCK", 0x3A},   {"NUM_LOCK", 0x45},  {"SCROLL_LOCK", 0x46}, {"0", 0x0B},
    {"1", 0x02},           {"2", 0x03},         {"3", 0x04},           {"4", 0x05},
    {"5", 0x06},           {"6", 0x07},         {"7", 0x08},           {"8", 0x09},
    {"9", 0x0A},           {"A", 0x1E},         {"B", 0x30},           {"C", 0x2E},
    {"D", 0x20},           {"E", 0x12},         {"F", 0x21},           {"G", 0x22},
    {"H", 0x23},           {"I", 0x17},         {"J", 0x24},           {"K", 0x25},
    {"L", 0x26},           {"M", 0x32},         {"N", 0x31},           {"O", 0x18},
    {"P", 0x19},           {"Q", 0x10},         {"R", 0x13},           {"S", 0x1F},
    {"T", 0x14},           {"U", 0x16},         {"V", 0x2F},           {"W", 0x11},
    {"X", 0x2D},           {"Y", 0x15},         {"Z", 0x2C},           {"BACKSPACE", 0x0E},
    {"TAB", 0x0F},         {"SPACE", 0x39},     {"ENTER", 0x1C},       {"ESCAPE", 0x01},
    {"RSHIFT", 0x36},      {"LSHIFT", 0x2A},    {"RCTRL", 0x9D},       {"LCTRL", 0x1D},
    {"RALT", 0xB8},        {"LALT", 0x38},      {"PAGE_UP", 0xC9},     {"PAGE_DOWN", 0xD1},
    {"END", 0xCF},         {"HOME", 0xC7},      {"PRINTSCRN", 0xB7},   {"INSERT", 0xD2},
    {"DELETE", 0xD3},      {"PAUSE", 0xC5},     {"LEFTARROW", 0xCB},   {"UPARROW", 0xC8},
    {"RIGHTARROW", 0xCD},  {"DOWNARROW", 0xD0}, {"NUMPAD0", 0x52},     {"NUMPAD1", 0x4F},
    {"NUMPAD2", 0x50},     {"NUMPAD3", 0x51},   {"NUMPAD4", 0x4B},     {"NUMPAD5", 0x4C},
    {"NUMPAD6", 0x4D},     {"NUMPAD7", 0x47},   {"NUMPAD8", 0x48},     {"NUMPAD9", 0x49},
    {"NP_MULTIPLY", 0x37}, {"NP_PLUS", 0x4E},   {"NP_MINUS", 0x4A},    {"NP_DELETE", 0x53},
    {"NP_DIVIDE", 0xB5},   {"F1", 0x3B},        {"F2", 0x3C},          {"F3", 0x3D},
    {"F4", 0x3E},          {"F5", 0x3F},        {"F6", 0x40},          {"F7", 0x41},
    {"F8", 0x42},          {"F9", 0x43},        {"F10", 0x44},         {"F11", 0x57},
    {"F12", 0x58},         {"~", 0x29},         {";", 0x27},           {"=", 0x0D},
    {",", 0x33},           {"-", 0x0C},         {".", 0x34},           {"/", 0x35},
    {"[", 0x1A},           {"\\", 0x2B},        {"]", 0x1B},           {"'", 0x28},
};

int GetKeyIndex(const char* name) {
  if (!name) return -1;
  for (const SKeyName& row : g_keyNames)
    if (ascii::EqualsIgnoreCase(row.name, name)) return row.index;
  return -1;
}

// messages is used without a check; timer and config may be null, in which case Update falls back
// to time 0 and fixed mouse settings.
void CInputManager::Initialise(CMessageManager* messages, CTimer* timer, CConfigManager* config) {
  m_messages = messages;
  m_timer = timer;
  m_config = config;
  std::memset(m_keyState, 0, sizeof m_keyState);
  std::memset(&m_rawMouse, 0, sizeof m_rawMouse);
  std::memset(m_history, 0, sizeof m_history);
  m_mouseDelta = SVector2();
  m_keyEvent = {};

  // One connection serves both devices; the steps that have no counterpart
  // of their own keep their lines and cannot fail.
  m_messages->Info("Initialization of DirectInput devices...");
  m_messages->Info("...Keyboard:");
  m_messages->Info("......Creating a DirectInput object...");
  os::IInputDevices& devices = os::ActiveInputDevices();
  // Fatal does not return, so m_devices is set only after a successful Open; the reads and
  // Shutdown take a null one as not open.
  if (!devices.Open()) m_messages->Fatal("Failed to create a DirectInput object");
  m_devices = &devices;
  m_messages->Info("......Obtaining an interface to the system keyboard device...");
  m_messages->Info("......Setting the data format...");
  m_messages->Info("......Setting the cooperativity level...");
  m_messages->Info("...Mouse:");
  m_messages->Info("......Creating a DirectInput object...");
  m_messages->Info("......Obtaining an interface to the system mouse device...");
  m_messages->Info("......Setting the data format...");
  m_messages->Info("......Setting the cooperativity level...");
  m_messages->Info(" ");
}

void CInputManager::ReadKeyboard() {
  // This clears the mouse buttons too, which is why the keyboard is read before the mouse.
  std::memset(m_keyState, 0, sizeof m_keyState);
  if (!m_devices) return;
  if (!m_devices->ReadKeyboard(m_keyState)) {
    // A lost device: the frame sees no keys; the next one may.
    std::memset(m_keyState, 0, sizeof m_keyState);
    m_devices->Reacquire();
  }
}

void CInputManager::ReadMouse() {
  std::memset(&m_rawMouse, 0, sizeof m_rawMouse);
  if (!m_devices) return;
  if (!m_devices->ReadMouse(m_rawMouse)) {
    std::memset(&m_rawMouse, 0, sizeof m_rawMouse);
    m_devices->Reacquire();
  }
  // MOUSE1 to MOUSE8 thereby become indices 256 to 263 of the key state. After a failed read this
  // copies zeros.
  std::memcpy(m_keyState + kMouseStateIndex, m_rawMouse.buttons, sizeof m_rawMouse.buttons);
}

// Averages the last ten movements, each weighted 0.6 times the next newer one. The weights add up
// to about 2.485 and kSmoothingFactor is 1 / 2.485, so a steady 20 comes out as 20, while a lone
// 50 after rest gives about 20.1.
void CInputManager::Smooth(SVector2& delta) {
  static constexpr float kWeights[kHistory] = {1.0f,     0.6f,      0.36f,      0.216f,      0.1296f,
                                               0.07776f, 0.046656f, 0.0279936f, 0.01679616f, 0.0100777f};
  m_rawMouse.x = std::clamp(m_rawMouse.x, -kClamp, kClamp);
  m_rawMouse.y = std::clamp(m_rawMouse.y, -kClamp, kClamp);
  // The regions overlap, which memmove allows and memcpy does not; the oldest row falls off the
  // end.
  std::memmove(m_history[1], m_history[0], sizeof(m_history[0]) * (kHistory - 1));
  m_history[0][0] = m_rawMouse.x;
  m_history[0][1] = m_rawMouse.y;

  float sum[2] = {0.0f, 0.0f};
  for (int k = 0; k < kHistory; ++k)
    for (int axis = 0; axis < 2; ++axis) sum[axis] += kWeights[k] * static_cast<float>(m_history[k][axis]);
  // A movement under kExactBelow counts bypasses the average, so the result drops to 0 as soon as
  // the mouse stops instead of drifting on through the history.
  delta.x =
      std::abs(m_rawMouse.x) < kExactBelow ? static_cast<float>(m_rawMouse.x) : sum[0] * kSmoothingFactor;
  delta.y =
      std::abs(m_rawMouse.y) < kExactBelow ? static_cast<float>(m_rawMouse.y) : sum[1] * kSmoothingFactor;
}

void CInputManager::Update() {
  ReadKeyboard();
  ReadMouse();

  // The key message of an earlier frame ends once the timer has moved on.
  ExpireKeyEvent(m_timer ? m_timer->GetTime() : 0.0f);

  const SEngineSettings* settings = m_config ? &m_config->GetSettings() : nullptr;
  SVector2 delta;
  if (settings && settings->c_smooth_mouse) {
    Smooth(delta);
  } else {
    delta = SVector2(static_cast<float>(m_rawMouse.x), static_cast<float>(m_rawMouse.y));
  }
  // With no config, a raw movement of 30, 10 becomes -0.3, -0.1; with c_invert_mouse set, y would
  // keep its sign.
  delta.x = -delta.x;
  if (!settings || !settings->c_invert_mouse) delta.y = -delta.y;
  const float sensitivity = settings ? settings->c_mouse_sensitivity : 0.01f;
  m_mouseDelta = SVector2(delta.x * sensitivity, delta.y * sensitivity);
}

bool CInputManager::IsKeyDown(const char* name) const {
  const int index = GetKeyIndex(name);
  return index >= 0 && m_keyState[index] != 0;
}

void CInputManager::Shutdown() {
  // The null pointer left behind makes a second call return here, before m_messages is used.
  if (!m_devices) return;
  m_messages->Info("\nDirectInput devices destroying:");
  m_messages->Info("...Keyboard...");
  m_messages->Info("...Mouse...");
  m_messages->Info("...DirectInput object...");
  m_devices->Close();
  m_devices = nullptr;
}
