#pragma once
// Typed text as the window's character events: UTF-8 from the window system
// becomes one event per character, queued until the window takes them.
#include <cstdint>

#include "os/Window.h"

namespace os {

// The next code point of UTF-8 text, moving p past it; malformed bytes count
// as one unknown character (U+FFFD) each.
uint32_t NextCodePoint(const unsigned char*& p);

// The character events of typed text, first first.
class CTextEventQueue {
 public:
  static constexpr int kCapacity = 64;

  // Adds one event per character of the text while room lasts. Characters
  // beyond the 8-bit range cannot be told in one byte; they come as '?', as
  // in a window of an 8-bit code page.
  void Push(const char* utf8);
  // Takes the first event; false when none waits.
  bool Take(SWindowEvent& event);
  void Clear() { m_queued = m_next = 0; }
  bool Pending() const { return m_next < m_queued; }

 private:
  SWindowEvent m_queue[kCapacity]{};
  int m_queued = 0;
  int m_next = 0;
};

}  // namespace os
