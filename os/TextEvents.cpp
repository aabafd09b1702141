/*
 * Turns UTF-8 text into character events in a fixed array that Push fills from the front and Take
 * reads in order. Slots come free only on Clear or when Take finds nothing left, so events already
 * taken still count towards the capacity.
 */
#include "os/TextEvents.h"

namespace os {

uint32_t NextCodePoint(const unsigned char*& p) {
  const unsigned char lead = *p++;
  if (lead < 0x80) return lead;
  int extra = 0;
  uint32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    code = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    code = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    code = lead & 0x07u;
  } else {
    return 0xFFFD;
  }
  for (int i = 0; i < extra; ++i) {
    // The offending byte stays unread, so a sequence cut short by the terminating NUL cannot carry
    // p past the end.
    if ((*p & 0xC0) != 0x80) return 0xFFFD;
    // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    code = (code << 6) | (*p++ & 0x3Fu);
  }
  return code;
}

void CTextEventQueue::Push(const char* utf8) {
  if (!utf8) return;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p && m_queued < kCapacity) {
    const uint32_t code = NextCodePoint(p);
    m_queue[m_queued++] = {SWindowEvent::Character_, code <= 0xFF ? code : static_cast<uint32_t>('?')};
  }
}

bool CTextEventQueue::Take(SWindowEvent& event) {
  if (m_next >= m_queued) {
    m_next = m_queued = 0;
    return false;
  }
  event = m_queue[m_next++];
  return true;
}

}  // namespace os
