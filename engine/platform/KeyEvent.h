#pragma once
// The last key message of the window: written by the window's event handling
// between two frames, read by the frame that follows (the screenshot key F10)
// and ended by the input update once the timer has moved on.
#include <cstdint>

struct SKeyEvent {
  bool pending;
  float time;        // the timer's GetTime when the message came
  bool isCharacter;  // a typed character rather than a key going down
  uint8_t code;      // low byte of the virtual-key code or of the character
};

// Holds the one key event; the input manager builds on it.
class CKeyEventRecorder {
 public:
  // The tolerance within which a timer value counts as the event's own.
  static constexpr float kSameTime = 0.00001f;

  // The window's entry: the event becomes pending, replacing any earlier one.
  void RecordKeyEvent(float time, bool isCharacter, uint8_t code) {
    m_keyEvent = {true, time, isCharacter, code};
    m_framesSeen = 0;
  }

  // True, with the code and the character flag, while an event is pending.
  // Reading does not consume it.
  bool GetKeyEvent(uint8_t& code, bool& isCharacter) const {
    if (!m_keyEvent.pending) return false;
    code = m_keyEvent.code;
    isCharacter = m_keyEvent.isCharacter;
    return true;
  }

  // Ends the pending event once the timer differs from its time by more than
  // kSameTime (once per frame, by the input update), and in any case once a
  // frame has carried it: after a long run the timer's float value moves in
  // steps longer than a frame, and a key must not act in every frame.
  void ExpireKeyEvent(float now) {
    const float difference = now - m_keyEvent.time;
    if (difference > kSameTime || difference < -kSameTime || m_framesSeen > 0) m_keyEvent.pending = false;
    if (m_framesSeen < 2) ++m_framesSeen;
  }

  const SKeyEvent& GetEvent() const { return m_keyEvent; }

 protected:
  SKeyEvent m_keyEvent{};
  int m_framesSeen = 0;  // frames that went by since the event was recorded
};
