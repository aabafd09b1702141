#pragma once
// Helpers of the platform tests: a private temporary folder, and environment
// variables and the working folder set for one test and put back after it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "os/TemporaryFolder.h"

namespace ostest {

// Sets (or, with nullptr, unsets) one environment variable for its lifetime.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = getenv(name)) m_old = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_old)
      setenv(m_name.c_str(), m_old->c_str(), 1);
    else
      unsetenv(m_name.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::filesystem::path& folder) : m_old(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedWorkingFolder() { std::filesystem::current_path(m_old); }

 private:
  std::filesystem::path m_old;
};

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    m_root = os::MakeTemporaryFolder("ov_os_");
    ASSERT_FALSE(m_root.empty());
  }
  void TearDown() override { os::RemoveFolderTree(m_root); }

  // Makes a file (and its folders) below the root; returns its full path.
  std::string MakeFile(const std::string& relative) {
    const std::filesystem::path full = m_root / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full) << "x";
    return full.string();
  }
  std::string Root() const { return m_root.string(); }

  std::filesystem::path m_root;
};

}  // namespace ostest
