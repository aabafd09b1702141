// The memory manager's pool and slots, the fixed slot pool and the name table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/FixedPool.h"
#include "engine/core/HashTable.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "tests/support/TempDir.h"

namespace {

// The memory manager reports through messages, so messages starts first and stops last. Log reads
// the file while the manager still has it open. dir is declared first and therefore destroyed
// last, after the objects that use the folder.
class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    messages.Initialise(dir.Str().c_str(), "Emberlyn");
    memory.Initialise(&messages);
  }
  void TearDown() override {
    memory.Release();
    messages.Shutdown();
  }
  std::string Log() const { return ReadWholeFile(dir / "Emberlyn.html"); }

  CTempDir dir;
  CMessageManager messages;
  CMemoryManager memory;
};

TEST_F(MemoryTest, PooledRequestsTakeTheLargestBlocksFirstThenOrdinarySlots) {
  // The pool has nine blocks: three of 4 MB, two of 2 MB, two of 1 MB and two of 512 KB, in slots
  // 0 to 8. A request takes the largest free block however small it is, and the header holds the
  // block's size, not the size asked for.
  const int32_t expected[9] = {4194304, 4194304, 4194304, 2097152, 2097152, 1048576, 1048576, 524288, 524288};
  for (int i = 0; i < 9; ++i) {
    const SMemoryBlock h = *CMemoryManager::HeaderOf(memory.Allocate(1, true));
    EXPECT_EQ(int(h.index), i);
    EXPECT_EQ(int(h.pooled), 1);
    EXPECT_EQ(int(h.size), expected[i]);
  }
  // With the pool used up, a pooled request falls back to an ordinary slot, whose header records
  // the requested size of 1 byte.
  const SMemoryBlock tenth = *CMemoryManager::HeaderOf(memory.Allocate(1, true));
  EXPECT_EQ(int(tenth.index), 9);
  EXPECT_EQ(int(tenth.pooled), 0);
  EXPECT_EQ(int(tenth.size), 1);
}

TEST_F(MemoryTest, RequestLargerThanEveryPoolBlockIsOrdinary) {
  // 5 MB is 5242880 bytes, more than the largest block of 4194304. The index is 9 although the
  // pool is untouched, because slots 0 to 8 belong to the pool blocks.
  const SMemoryBlock h = *CMemoryManager::HeaderOf(memory.Allocate(5 * 1024 * 1024, true));
  EXPECT_EQ(int(h.pooled), 0);
  EXPECT_EQ(int(h.index), 9);
}

TEST_F(MemoryTest, FreedBlocksAreReused) {
  void* pooled = memory.Allocate(100, true);
  memory.Free(pooled);
  EXPECT_EQ(memory.Allocate(100, true), pooled) << "a freed pool block is handed out again";

  void* a = memory.Allocate(16, false);
  void* b = memory.Allocate(16, false);
  EXPECT_EQ(int(CMemoryManager::HeaderOf(a)->index), 9);
  EXPECT_EQ(int(CMemoryManager::HeaderOf(b)->index), 10);
  memory.Free(a);
  // The new size differs from the freed 16 bytes, so it is the slot number that is reused, not
  // necessarily the memory.
  EXPECT_EQ(int(CMemoryManager::HeaderOf(memory.Allocate(64, false))->index), 9) << "lowest empty slot first";
  memory.Free(b);
  memory.Free(nullptr);
}

TEST_F(MemoryTest, DataIsAlignedForAnyRecord) {
  // 1, 3 and 10 are no multiples of 16, so data placed by size alone would miss the boundary. The
  // pool is checked separately below.
  for (int size : {1, 3, 10, 4096}) {
    auto address = reinterpret_cast<uintptr_t>(memory.Allocate(size, false));
    EXPECT_EQ(address % 16, 0u);
  }
  EXPECT_EQ(reinterpret_cast<uintptr_t>(memory.Allocate(1, true)) % 16, 0u);
}

TEST_F(MemoryTest, ImpossibleRequestIsFatal) {
  try {
    // A negative size goes through Fatal, and the message shows it with its sign.
    memory.Allocate(-5, false);
    FAIL();
  } catch (const SFatalErrorExceptionStruct& e) {
    EXPECT_STREQ(e.message, "Failed to allocate memory, -5 bytes not available");
  }
}

TEST(MemoryManager, FreeBeforeInitialiseOrAfterReleaseIsIgnored) {
  // The header in front of this block names slot 0; a manager without slots
  // must not read it as its own block, nor touch the memory around it.
  unsigned char area[32];
  std::memset(area, 0x5A, sizeof area);
  CMemoryManager memory;
  // The offset leaves 16 bytes of the test's own memory in front of the pointer, where a header
  // would be looked for. The loop at the end checks both halves for changes.
  memory.Free(area + 16);
  memory.Release();
  memory.Release();
  EXPECT_FALSE(memory.IsInitialised());
  for (unsigned char byte : area) EXPECT_EQ(byte, 0x5A);
}

struct SRecord {
  // Not zero on purpose: a released record that reads 7 was set back to its default, whereas
  // clearing its bytes would give 0.
  int value = 7;
};

TEST_F(MemoryTest, FixedPoolHandsOutLowestSlotsAndOverflowsFatally) {
  CFixedPool<SRecord, 4> pool;
  pool.Initialise(&messages, &memory, "Test Manager: buffer is overflowed");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pool.AcquireSlot(), i);
  pool[2].value = 99;
  pool.ReleaseSlot(2);
  EXPECT_EQ(pool[2].value, 7) << "a released record is emptied";
  // -1 and 4 lie just outside the slots 0 to 3. Both are ignored, so the next slot handed out is
  // still the released 2.
  pool.ReleaseSlot(-1);
  pool.ReleaseSlot(4);
  EXPECT_EQ(pool.AcquireSlot(), 2);
  int visited = 0;
  // Comparing with the running count demands ascending order without gaps, not just four visits.
  pool.ForEachUsed([&](int index, SRecord&) { EXPECT_EQ(index, visited++); });
  EXPECT_EQ(visited, 4);
  EXPECT_THROW(pool.AcquireSlot(), SFatalErrorExceptionStruct);
  EXPECT_NE(Log().find("!!! Program Aborting: Test Manager: buffer is overflowed !!!"), std::string::npos);
  pool.Release();
  pool.Release();
}

// The table is given the memory manager, so it is initialised after the base fixture and released
// before it.
class HashTableTest : public MemoryTest {
 protected:
  void SetUp() override {
    MemoryTest::SetUp();
    table.Initialise(&messages, &memory, 2048);
  }
  void TearDown() override {
    table.Release();
    MemoryTest::TearDown();
  }
  CHashTable table;
};

TEST_F(HashTableTest, HashIsTheWeightedSumOfLowerCaseCharacters) {
  struct {
    const char* name;
    int slot;
  } cases[] = {
      {"ab", ('a' * 1 + 'b' * 3) % 2048},
      {"AB", ('a' * 1 + 'b' * 3) % 2048},
      {"v_bpp", ('v' * 1 + '_' * 3 + 'b' * 5 + 'p' * 7 + 'p' * 11) % 2048},
      {"\xff", 2047},  // characters count as signed bytes
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(table.HashSlot(c.name), c.slot) << c.name;
}

TEST_F(HashTableTest, CollidingAndLongNamesAreFoundByTheirWholeName) {
  // Find a second name that lands on the slot of "exit".
  const int target = table.HashSlot("exit");
  std::string other;
  for (int i = 0; other.empty() && i < 26 * 26 * 26 * 26; ++i) {
    // Counts in base 26 with the first letter changing fastest: 0 gives "aaaa", 1 "baaa" and 26
    // "abaa". The loop bound of 26^4 keeps the last letter within 'z'.
    std::string candidate = {char('a' + i % 26), char('a' + i / 26 % 26), char('a' + i / 676 % 26),
                             char('a' + i / 17576)};
    if (candidate != "exit" && table.HashSlot(candidate.c_str()) == target) other = candidate;
  }
  ASSERT_FALSE(other.empty());
  ASSERT_TRUE(table.Insert("exit", 1));
  ASSERT_TRUE(table.Insert(other.c_str(), 2));
  EXPECT_EQ(table.Find("EXIT"), 1);
  EXPECT_EQ(table.Find(other.c_str()), 2);
  EXPECT_EQ(table.GetSlots()[(target + 1) % 2048].value, 2) << "the second sits in the next slot";

  const std::string base(32, 'k');
  // Only the first 32 characters enter the hash. The names built on base therefore all start at
  // one slot, and only comparing whole names tells them apart, also for "three", which was never
  // inserted.
  EXPECT_EQ(table.HashSlot((base + "tail").c_str()), table.HashSlot(base.c_str()));
  ASSERT_TRUE(table.Insert((base + "one").c_str(), 3));
  ASSERT_TRUE(table.Insert((base + "two").c_str(), 4));
  EXPECT_EQ(table.Find((base + "TWO").c_str()), 4);
  EXPECT_EQ(table.Find((base + "three").c_str()), CHashTable::kNotFound);
  EXPECT_EQ(table.Find("missing"), CHashTable::kNotFound);
}

TEST_F(MemoryTest, FullHashTableReportsAnErrorAndInsertsNothing) {
  CHashTable small;
  small.Initialise(&messages, &memory, 2);
  EXPECT_TRUE(small.Insert("a", 1));
  EXPECT_TRUE(small.Insert("b", 2));
  // 'c' is 99 and starts at slot 1, which "a" (97) holds; the next slot, 0, holds "b" (98). Back
  // at its start, the insert has to give up rather than go round for ever.
  EXPECT_FALSE(small.Insert("c", 3));
  EXPECT_EQ(small.Find("c"), CHashTable::kNotFound) << "a full circle ends the search";
  EXPECT_EQ(small.Find("b"), 2);
  EXPECT_NE(Log().find("Error: Hash Table (size is 2): buffer buffer is overflowed!"), std::string::npos);
  // TearDown knows nothing of this local table, so it is released here, while the memory manager
  // is still running.
  small.Release();
}

}  // namespace
