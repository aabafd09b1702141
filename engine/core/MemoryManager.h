#pragma once
// Hands out every block the managers need, in numbered slots so that all can be
// given back at shutdown, with a small pool of large blocks for loading files.
#include <cstdint>

class CMessageManager;

#pragma pack(push, 1)
struct SMemoryBlock {
  int32_t index;
  int32_t size;
  uint8_t pooled;
  uint8_t free;
};
#pragma pack(pop)

class CMemoryManager {
 public:
  static constexpr int kSlotCount = 65536;
  static constexpr int kPoolCount = 9;
  static constexpr int32_t kPoolSizes[kPoolCount] = {4194304, 4194304, 4194304, 2097152, 2097152,
                                                     1048576, 1048576, 524288,  524288};

  CMemoryManager() = default;
  ~CMemoryManager();
  CMemoryManager(const CMemoryManager&) = delete;
  CMemoryManager& operator=(const CMemoryManager&) = delete;

  void Initialise(CMessageManager* messages);
  // size bytes; fromPool asks for a free pool block at least that large first.
  // Out of slots or memory is fatal.
  void* Allocate(int32_t size, bool fromPool);
  void Free(void* data);
  void Release();

  // For diagnostics and tests: the header of a block handed out.
  static const SMemoryBlock* HeaderOf(const void* data);
  bool IsInitialised() const { return m_slots != nullptr; }
  int GetPoolCount() const { return m_poolCount; }

 private:
  [[noreturn]] void OutOfMemory(int32_t size);

  CMessageManager* m_messages = nullptr;
  SMemoryBlock** m_slots = nullptr;
  int m_poolCount = 0;
};
