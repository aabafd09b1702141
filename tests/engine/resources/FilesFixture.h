#pragma once
// A message manager logging into a temporary folder, a memory manager, and
// helpers that write pack fixtures there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/resources/PackWriter.h"
#include "os/Paths.h"
#include "tests/support/TempDir.h"

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    messages.Initialise(dir.Str().c_str(), "files");
    memory.Initialise(&messages);
  }
  void TearDown() override {
    memory.Release();
    messages.Shutdown();
  }

  std::string Log() const { return ReadWholeFile(os::NativePath(messages.GetLog().GetPath())); }

  // The bytes of a pack holding the (name, data) pairs in that order.
  static std::string PackBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
    CPackWriter writer;
    for (const auto& e : entries) EXPECT_TRUE(writer.Add(e.first, e.second));
    std::vector<unsigned char> bytes;
    std::string error;
    EXPECT_TRUE(writer.Build(bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
  }
  std::string WritePack(int number, const std::vector<std::pair<std::string, std::string>>& entries) {
    return WriteBytes("pack" + std::to_string(number) + ".pak", PackBytes(entries));
  }
  std::string WriteBytes(const std::string& name, const std::string& bytes) {
    const std::string path = dir / name;
    WriteWholeFile(path, bytes);
    return path;
  }
  static void PutInt(std::string& bytes, size_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[offset + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
  }
  // An int32 stored inverted, after the header.
  static void PutInvertedInt(std::string& bytes, size_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[offset + i] = static_cast<char>(~(static_cast<uint32_t>(value) >> (8 * i)));
  }

  // Every pool block is free again: nine pooled requests get the nine blocks.
  void ExpectPoolAllFree() {
    std::vector<void*> blocks;
    for (int i = 0; i < CMemoryManager::kPoolCount; ++i) blocks.push_back(memory.Allocate(1, true));
    for (void* b : blocks)
      EXPECT_EQ(CMemoryManager::HeaderOf(b)->pooled, 1) << "a pool block was not given back";
    for (void* b : blocks) memory.Free(b);
  }

  CTempDir dir;
  CMessageManager messages;
  CMemoryManager memory;
};
