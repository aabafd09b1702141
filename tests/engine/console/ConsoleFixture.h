#pragma once
// A console started the way the engine starts it, with its log, its
// configuration file and no packs in a folder of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine/console/ConfigManager.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/resources/FileManager.h"
#include "os/TemporaryFolder.h"
#include "tests/support/StoredMessages.h"

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = os::MakeTemporaryFolder("ov_console_");
    ASSERT_FALSE(folder.empty());
    messages.Initialise(folder.c_str(), "Emberlyn");
    memory.Initialise(&messages);
    files.Initialise(&messages, &memory, folder.c_str());
    config.Initialise(&messages, &memory, &files, folder.c_str(), "Emberlyn");
  }

  void TearDown() override {
    config.Release();
    files.Shutdown();
    memory.Release();
    messages.Shutdown();
    os::RemoveFolderTree(folder);
  }

  std::filesystem::path IniPath() const { return folder / "Emberlyn.ini"; }

  void WriteIni(const std::string& text) const {
    std::ofstream out(IniPath(), std::ios::binary);
    out << text;
  }

  static std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // True when a stored message contains the text.
  bool StoreHas(const char* text) const { return StoredContains(messages, text); }

  // What the tool prints for an entry: the value text, or "pending"/"idle".
  std::string Describe(const char* name) {
    const int index = config.FindIndex(name);
    if (index < 0) return "<unregistered>";
    if (config.GetEntry(index)->type == ConfigType::Command) return config.IsIdle(name) ? "idle" : "pending";
    return config.GetValueText(name);
  }

  std::filesystem::path folder;
  CMessageManager messages;
  CMemoryManager memory;
  CFileManager files;
  CConfigManager config;
};
