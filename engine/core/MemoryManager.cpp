/*
 * Keeps every block in a table of slots, with a packed header directly in front of the data that
 * names the block's slot. Initialise fills the first nine slots with pool blocks, which Allocate
 * lends out and Free only marks as free again; other blocks come from malloc and go back to it in
 * Free. Release deletes whatever the table still holds, so nothing handed out may be used after
 * it.
 */
#include "engine/core/MemoryManager.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/Exceptions.h"
#include "engine/core/MessageManager.h"

namespace {

// The data of every block starts on this boundary; the header sits directly
// in front of it, inside the leading gap.
constexpr size_t kDataOffset = 16;
static_assert(sizeof(SMemoryBlock) == 10 && sizeof(SMemoryBlock) <= kDataOffset);

unsigned char* DataOf(SMemoryBlock* header) {
  return reinterpret_cast<unsigned char*>(header) + sizeof(SMemoryBlock);
}

// With 16 bytes of offset and a 10-byte header, the header starts at raw + 6 and the data at raw +
// 16. DeleteBlock reverses this to get back the pointer that malloc returned.
SMemoryBlock* NewBlock(size_t size) {
  auto* raw = static_cast<unsigned char*>(std::malloc(kDataOffset + size));
  if (!raw) return nullptr;
  return reinterpret_cast<SMemoryBlock*>(raw + kDataOffset - sizeof(SMemoryBlock));
}

void DeleteBlock(SMemoryBlock* header) {
  std::free(reinterpret_cast<unsigned char*>(header) + sizeof(SMemoryBlock) - kDataOffset);
}

}  // namespace

CMemoryManager::~CMemoryManager() {
  Release();
}

void CMemoryManager::Initialise(CMessageManager* messages) {
  Release();
  m_messages = messages;
  // The parentheses zero the table; Allocate takes a null entry for an unused slot.
  m_slots = new SMemoryBlock*[kSlotCount]();
  m_poolCount = 0;
  for (int i = 0; i < kPoolCount; ++i) {
    SMemoryBlock* block = NewBlock(static_cast<size_t>(kPoolSizes[i]));
    if (!block) OutOfMemory(kPoolSizes[i]);
    block->index = i;
    block->size = kPoolSizes[i];
    block->pooled = 1;
    block->free = 1;
    m_slots[i] = block;
    m_poolCount = i + 1;
  }
}

void CMemoryManager::OutOfMemory(int32_t size) {
  if (m_messages) m_messages->Fatal("Failed to allocate memory, %d bytes not available", size);
  char text[256];
  std::snprintf(text, sizeof text, "Failed to allocate memory, %d bytes not available", size);
  throw MakeExceptionRecord<SFatalErrorExceptionStruct>(text);
}

void* CMemoryManager::Allocate(int32_t size, bool fromPool) {
  if (!m_slots || size < 0) OutOfMemory(size);
  if (fromPool) {
    // The first free block that is large enough wins, not the best fit: 100 bytes take a
    // 4194304-byte block if one is free. A larger request, or one that finds no suitable block,
    // gets its own allocation below.
    for (int i = 0; i < m_poolCount; ++i) {
      SMemoryBlock* block = m_slots[i];
      if (block->free && block->size >= size) {
        block->free = 0;
        return DataOf(block);
      }
    }
  }
  int slot = m_poolCount;
  while (slot < kSlotCount && m_slots[slot]) ++slot;
  if (slot == kSlotCount) OutOfMemory(size);
  SMemoryBlock* block = NewBlock(static_cast<size_t>(size));
  if (!block) OutOfMemory(size);
  block->index = slot;
  block->size = size;
  block->pooled = 0;
  block->free = 0;
  m_slots[slot] = block;
  return DataOf(block);
}

const SMemoryBlock* CMemoryManager::HeaderOf(const void* data) {
  return reinterpret_cast<const SMemoryBlock*>(static_cast<const unsigned char*>(data) -
                                               sizeof(SMemoryBlock));
}

void CMemoryManager::Free(void* data) {
  if (!data || !m_slots) return;
  auto* header = const_cast<SMemoryBlock*>(HeaderOf(data));
  // A header whose slot does not hold this very block is not ours (or was
  // freed already): leave it alone rather than corrupt the table.
  if (header->index < 0 || header->index >= kSlotCount || m_slots[header->index] != header) return;
  if (header->pooled) {
    header->free = 1;
    return;
  }
  // The slot is cleared first because its number is read from the header that the next line frees.
  m_slots[header->index] = nullptr;
  DeleteBlock(header);
}

void CMemoryManager::Release() {
  if (!m_slots) return;
  for (int i = 0; i < kSlotCount; ++i)
    if (m_slots[i]) DeleteBlock(m_slots[i]);
  delete[] m_slots;
  m_slots = nullptr;
  m_poolCount = 0;
}
