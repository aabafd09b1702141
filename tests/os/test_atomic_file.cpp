#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "os/AtomicFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace {

size_t EntryCount(const CTempDir& dir) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++count;
  return count;
}

TEST(AtomicFile, CommitReplacesTheFileAndKeepsItsPermissions) {
  CTempDir dir;
  const std::string path = dir / "settings.ini";
  WriteWholeFile(path, "old content that is longer than the new one\n");
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);

  os::CAtomicFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, error)) << error;
  ASSERT_TRUE(file.Write("new\n", 4));
  // Until the commit, readers see the old content.
  EXPECT_EQ(ReadWholeFile(path), "old content that is longer than the new one\n");
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(ReadWholeFile(path), "new\n");
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(EntryCount(dir), 1u);  // no temporary file is left
}

TEST(AtomicFile, FailedSavesLeaveTheOldFileWhole) {
  CTempDir dir;
  const std::string path = dir / "products.dat";
  const std::string old(300, 'o');
  WriteWholeFile(path, old);
  const std::string big(4096, 'n');
  std::string error;
  {
    // The disk fills up halfway through the new content.
    CFileSizeLimit full(1024);
    EXPECT_FALSE(os::WriteFileAtomically(path, big.data(), big.size(), error));
  }
  EXPECT_NE(error.find("could not be written"), std::string::npos) << error;
  EXPECT_EQ(ReadWholeFile(path), old);
  EXPECT_EQ(EntryCount(dir), 1u);

  {
    // A save given up (or destroyed before its commit) changes nothing.
    os::CAtomicFile file;
    ASSERT_TRUE(file.Open(path, error));
    file.Write(big.data(), big.size());
  }
  EXPECT_EQ(ReadWholeFile(path), old);
  EXPECT_EQ(EntryCount(dir), 1u);

  // A folder that does not exist is an error, not a success.
  error.clear();
  EXPECT_FALSE(os::WriteFileAtomically(dir / "missing/file.dat", "x", 1, error));
  EXPECT_NE(error.find("cannot be created"), std::string::npos) << error;
}

TEST(AtomicFile, LinksAreFollowedAndDevicesWrittenAsTheyAre) {
  CTempDir dir;
  const std::string real = dir / "real.ini";
  const std::string link = dir / "link.ini";
  WriteWholeFile(real, "old");
  std::filesystem::create_symlink(real, link);
  std::string error;
  ASSERT_TRUE(os::WriteFileAtomically(link, "new", 3, error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadWholeFile(real), "new");

  // A device is never replaced by a file: /dev/null takes the bytes and
  // stays a device, and a full device's refusal is reported.
  ASSERT_TRUE(os::WriteFileAtomically("/dev/null", "x", 1, error)) << error;
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  if (std::filesystem::is_character_file("/dev/full")) {
    EXPECT_FALSE(os::WriteFileAtomically("/dev/full", "x", 1, error));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  }
  // A pipe without a reader is an error at once, not a wait.
  const std::string pipe = dir / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(os::WriteFileAtomically(pipe, "x", 1, error));
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

TEST(FileLock, WritersOfOneFileTakeTurns) {
  // Each child adds one to a counter file under the lock; unlocked, the
  // read-modify-write of concurrent children loses counts.
  CTempDir dir;
  const std::string path = dir / "counter";
  WriteWholeFile(path, "0");
  constexpr int kChildren = 24;
  constexpr int kRounds = 20;
  pid_t children[kChildren];
  for (pid_t& child : children) {
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int round = 0; round < kRounds; ++round) {
        os::CFileLock lock;
        std::string error;
        if (!lock.Lock(path, error)) _exit(2);
        const int value = std::stoi(ReadWholeFile(path));
        const std::string next = std::to_string(value + 1);
        if (!os::WriteFileAtomically(path, next.data(), next.size(), error)) _exit(3);
      }
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(ReadWholeFile(path), std::to_string(kChildren * kRounds));
}

}  // namespace
