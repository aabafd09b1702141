#pragma once
// The keyboard and the mouse, read once a frame in the background (whether
// or not the window has the focus): which keys and mouse buttons are down,
// named by the engine's key names; the mouse's movement of the frame,
// clamped, optionally smoothed over ten frames, oriented and scaled by the
// console's mouse variables; and the window's last key message, which lives
// for one frame (the screenshot key).
#include <cstdint>

#include "engine/platform/KeyEvent.h"
#include "engine/render/Math.h"
#include "os/Input.h"

class CMessageManager;
class CTimer;
class CConfigManager;

// One row of the key-name table.
struct SKeyName {
  const char* name;
  int32_t index;  // the state index: a scan code, or 256 + n for mouse button n + 1
};

constexpr int kKeyNameCount = 108;
constexpr int kKeyStateSize = 264;
constexpr int kMouseStateIndex = 256;  // "MOUSE1"

// The table in the order it is searched, "MOUSE1" first.
extern const SKeyName g_keyNames[kKeyNameCount];

// The state index of a name, ignoring case; -1 for a name not in the table.
int GetKeyIndex(const char* name);

class CInputManager : public CKeyEventRecorder {
 public:
  static constexpr int kHistory = 10;
  static constexpr int32_t kClamp = 100;
  static constexpr int32_t kExactBelow = 5;
  static constexpr float kSmoothingFactor = 0.40243334f;

  CInputManager() = default;
  CInputManager(const CInputManager&) = delete;
  CInputManager& operator=(const CInputManager&) = delete;

  // Opens the keyboard and the mouse; a failure is fatal.
  void Initialise(CMessageManager* messages, CTimer* timer, CConfigManager* config);
  // Once a frame, the first of the frame's updates.
  void Update();
  // Closes the devices; harmless when never opened.
  void Shutdown();

  // False for a name not in the table.
  bool IsKeyDown(const char* name) const;
  // The processed movement of this frame.
  const SVector2& GetMouseDelta() const { return m_mouseDelta; }

  // The frame's state, for tests and tools.
  const uint8_t* GetKeyState() const { return m_keyState; }
  const os::SMouseState& GetRawMouse() const { return m_rawMouse; }

 private:
  void ReadKeyboard();
  void ReadMouse();
  void Smooth(SVector2& delta);

  CMessageManager* m_messages = nullptr;
  CTimer* m_timer = nullptr;
  CConfigManager* m_config = nullptr;
  uint8_t m_keyState[kKeyStateSize] = {};
  os::SMouseState m_rawMouse{};
  SVector2 m_mouseDelta;
  int32_t m_history[kHistory][2] = {};  // newest first
  os::IInputDevices* m_devices = nullptr;
};
