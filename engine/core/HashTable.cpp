/*
 * Maps names to integers by linear probing over slots taken from the memory manager. Initialise
 * must come first; Insert and Find then start at HashSlot and step forward with wrap-around, so
 * both walk the same chain. Find may stop at the first free slot because entries are not removed
 * singly: Release drops the whole table at once.
 */
#include "engine/core/HashTable.h"

#include <cstring>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "shared/base/Text.h"

namespace {

constexpr int kHashedCharacters = 32;
constexpr int kWeights[kHashedCharacters] = {1,  3,  5,  7,   11,  13,  17,  19,  23,  29, 31,
                                             37, 41, 43, 47,  53,  59,  61,  67,  71,  73, 79,
                                             83, 89, 97, 101, 103, 107, 109, 113, 127, 131};
constexpr size_t kNameLength = sizeof(SHashSlot::name) - 1;

// Equal ignoring case over the part of the names a slot can hold.
bool SameName(const char* stored, const char* name) {
  for (size_t i = 0; i < kNameLength; ++i) {
    if (ascii::LowerAscii(stored[i]) != ascii::LowerAscii(name[i])) return false;
    if (!stored[i]) return true;
  }
  // The names agree over 258 characters, all that a slot stores, so they count as equal.
  return true;
}

}  // namespace

void CHashTable::Initialise(CMessageManager* messages, CMemoryManager* memory, int size) {
  m_messages = messages;
  m_memory = memory;
  m_size = size > 0 ? size : 0;
  m_slots = nullptr;
  if (m_size == 0) return;
  m_slots =
      static_cast<SHashSlot*>(memory->Allocate(static_cast<int32_t>(sizeof(SHashSlot)) * m_size, false));
  for (int i = 0; i < m_size; ++i) {
    m_slots[i].free = 1;
    m_slots[i].name[0] = 0;
    m_slots[i].value = 0;
  }
}

int CHashTable::HashSlot(const char* name) const {
  if (m_size <= 0) return 0;
  // For "ab" the sum is 97 * 1 + 98 * 3 = 391, which is slot 391 in a table of 2048.
  long sum = 0;
  for (int i = 0; i < kHashedCharacters && name[i]; ++i)
    sum += static_cast<long>(static_cast<signed char>(ascii::LowerAscii(name[i]))) * kWeights[i];
  long slot = sum % m_size;
  // Bytes above 127 count as negative, so the remainder can be too: -5 becomes 2043 in a table of
  // 2048.
  if (slot < 0) slot += m_size;
  return static_cast<int>(slot);
}

// Does not look for the name first: a duplicate takes a later slot and Find keeps returning the
// earlier value.
bool CHashTable::Insert(const char* name, int32_t value) {
  if (!m_slots) return false;
  const int start = HashSlot(name);
  int slot = start;
  while (!m_slots[slot].free) {
    slot = (slot + 1) % m_size;
    if (slot == start) {
      m_messages->Error("Hash Table (size is %d): buffer buffer is overflowed", m_size);
      return false;
    }
  }
  m_slots[slot].free = 0;
  std::strncpy(m_slots[slot].name, name, kNameLength);
  m_slots[slot].name[kNameLength] = 0;
  m_slots[slot].value = value;
  return true;
}

int32_t CHashTable::Find(const char* name) const {
  if (!m_slots) return kNotFound;
  const int start = HashSlot(name);
  int slot = start;
  while (!m_slots[slot].free) {
    if (SameName(m_slots[slot].name, name)) return m_slots[slot].value;
    slot = (slot + 1) % m_size;
    if (slot == start) break;
  }
  return kNotFound;
}

void CHashTable::Release() {
  if (m_slots && m_memory) m_memory->Free(m_slots);
  m_slots = nullptr;
  m_size = 0;
}
