#pragma once
// A fixed-size open-addressing table from names (ignoring case) to integers.
#include <cstdint>

class CMessageManager;
class CMemoryManager;

struct SHashSlot {
  uint8_t free;
  char name[259];
  int32_t value;
};

class CHashTable {
 public:
  static constexpr int kNotFound = -1;

  CHashTable() = default;
  CHashTable(const CHashTable&) = delete;
  CHashTable& operator=(const CHashTable&) = delete;

  void Initialise(CMessageManager* messages, CMemoryManager* memory, int size);
  // A full table is an error and nothing is inserted (returns false).
  bool Insert(const char* name, int32_t value);
  // The value stored for the name, or kNotFound.
  int32_t Find(const char* name) const;
  void Release();

  // The slot a name hashes to (0 .. size - 1).
  int HashSlot(const char* name) const;
  int GetSize() const { return m_size; }
  const SHashSlot* GetSlots() const { return m_slots; }

 private:
  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  int m_size = 0;
  SHashSlot* m_slots = nullptr;
};
