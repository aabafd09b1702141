#pragma once
// A manager's world in a temporary folder: the system directory with the
// shared folder Tavrin, the user's configuration and cache homes, stand-ins
// for the sibling programs that record how they were started, and a
// catalogue of installed products.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "shared/catalogue/ProductCatalogue.h"
#include "tests/support/TempDir.h"

class ManagerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TAVRIN_SYSTEM_DIR", (dir / "system").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    // Nothing listens on port 9 of this machine: the connection test fails at once.
    setenv("TAVRIN_WEB_SERVER", "127.0.0.1:9", 1);
    std::filesystem::create_directories(dir / "system/Tavrin/DataBase");
    std::filesystem::create_directories(dir / "records");
  }
  void TearDown() override {
    for (const char* name : {"TAVRIN_SYSTEM_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TAVRIN_WEB_SERVER"})
      unsetenv(name);
  }

  std::string System() const { return dir / "system"; }
  std::string InTavrin(const std::string& file) const { return dir / ("system/Tavrin/" + file); }

  // A program that writes its arguments, one per line, to records/<tag>.
  void StandIn(const std::string& path, const std::string& tag) const {
    WriteWholeFile(path, "#!/bin/sh\nout='" + (dir / "records/") + tag + "'\n: > \"$out.part\"\n" +
                             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\n" +
                             "mv \"$out.part\" \"$out\"\n");
    chmod(path.c_str(), 0755);
  }
  void StandInTool(const std::string& name) const { StandIn(InTavrin(name), name); }

  // The arguments a stand-in was started with, waiting up to five seconds for
  // it to run; false when it did not.
  bool Recorded(const std::string& tag, std::vector<std::string>& args) const {
    const std::string path = dir / ("records/" + tag);
    for (int i = 0; i < 500; ++i) {
      if (access(path.c_str(), F_OK) == 0) {
        args.clear();
        const std::string text = ReadWholeFile(path);
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
          args.push_back(text.substr(start, end - start));
        std::filesystem::remove(path);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // True when the stand-in was not started within a short while.
  bool NotStarted(const std::string& tag) const {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return access((dir / ("records/" + tag)).c_str(), F_OK) != 0;
  }

  static SProductRecord Record(int32_t kind, int32_t id, int32_t version, const char* name,
                               const char* folder) {
    SProductRecord record{};
    record.kind = kind;
    record.productId = id;
    record.version = version;
    std::snprintf(record.name, sizeof(record.name), "%s", name);
    std::snprintf(record.folder, sizeof(record.folder), "%s", folder);
    return record;
  }
  void WriteCatalogue(const std::vector<SProductRecord>& records) const {
    ASSERT_TRUE(SaveCatalogue(InTavrin("DataBase/products.dat"), records.data(),
                              static_cast<int32_t>(records.size())));
  }

  CTempDir dir;
};
