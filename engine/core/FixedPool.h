#pragma once
// The fixed-capacity slot pool every manager keeps its objects in: a record
// table and free flags, both allocated once, slot numbers as handles, and a
// fatal overflow text when the table is full.
#include <new>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"

template <typename TRecord, int TCapacity>
class CFixedPool {
 public:
  static constexpr int kCapacity = TCapacity;

  CFixedPool() = default;
  CFixedPool(const CFixedPool&) = delete;
  CFixedPool& operator=(const CFixedPool&) = delete;

  void Initialise(CMessageManager* messages, CMemoryManager* memory, const char* overflowText) {
    m_messages = messages;
    m_memory = memory;
    m_overflowText = overflowText;
    m_records =
        static_cast<TRecord*>(memory->Allocate(static_cast<int32_t>(sizeof(TRecord) * TCapacity), false));
    m_free = static_cast<unsigned char*>(memory->Allocate(TCapacity, false));
    for (int i = 0; i < TCapacity; ++i) {
      new (&m_records[i]) TRecord();
      m_free[i] = 1;
    }
  }

  // The lowest free slot; none is fatal with the overflow text.
  int AcquireSlot() {
    for (int i = 0; i < TCapacity; ++i) {
      if (m_free[i]) {
        m_free[i] = 0;
        return i;
      }
    }
    m_messages->Fatal("%s", m_overflowText);
  }

  // An index outside the table is ignored.
  void ReleaseSlot(int index) {
    if (!IsValid(index) || m_free[index]) return;
    m_records[index] = TRecord();
    m_free[index] = 1;
  }

  bool IsInitialised() const { return m_records != nullptr; }
  bool IsValid(int index) const { return m_records && index >= 0 && index < TCapacity; }
  bool IsUsed(int index) const { return IsValid(index) && !m_free[index]; }
  TRecord& operator[](int index) { return m_records[index]; }
  const TRecord& operator[](int index) const { return m_records[index]; }

  // Visits the slots in use in index order.
  template <typename F>
  void ForEachUsed(F&& visit) {
    for (int i = 0; i < TCapacity; ++i)
      if (!m_free[i]) visit(i, m_records[i]);
  }

  void Release() {
    if (!m_records) return;
    for (int i = 0; i < TCapacity; ++i) m_records[i].~TRecord();
    m_memory->Free(m_records);
    m_memory->Free(m_free);
    m_records = nullptr;
    m_free = nullptr;
  }

 private:
  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  const char* m_overflowText = "";
  TRecord* m_records = nullptr;
  unsigned char* m_free = nullptr;
};
