#pragma once
// The window started the way the engine starts it, on the fake video driver:
// log, memory, files and console in a folder of the test's own, a timer on a
// hand-driven clock, the key-event recorder and the OpenGL subsystem on a
// fake driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/console/ConfigManager.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/platform/KeyEvent.h"
#include "engine/platform/OpenGLWindow.h"
#include "engine/render/OpenGLDriver.h"
#include "engine/render/OpenGLSubsystem.h"
#include "engine/resources/FileManager.h"
#include "os/TemporaryFolder.h"
#include "os/fake/FakeVideo.h"

namespace windowtest {

inline void SomeEntryPoint() {}

// An OpenGL driver with a fixed identity and a window-system string that the
// test chooses (with or without swap control).
class CFakeGLDriver final : public COpenGLDriver {
 public:
  std::string windowSystemExtensions = "GLX_EXT_swap_control";
  int errorChecks = 0;

  // Drivers end their extension list with a blank.
  const char* GetString(EString which) override {
    return which == Extensions_ ? "GL_ARB_multitexture " : "Fake";
  }
  os::EGLWindowSystem GetWindowSystem() override { return os::EGLWindowSystem::GLX; }
  const char* GetWindowSystemExtensions() override { return windowSystemExtensions.c_str(); }
  os::SSwapControlExtension GetSwapControl(os::EGLWindowSystem, const char*) override {
    return {"GLX_EXT_swap_control", "glXSwapIntervalEXT", nullptr, false};
  }
  os::GLProc GetProcAddress(const char*) override { return &SomeEntryPoint; }
  int32_t GetInteger(ELimit) override { return 4; }
  EError GetError() override {
    ++errorChecks;
    return NoError_;
  }
  void SetInitialState(bool) override {}
  void Begin2D() override {}
};

// A clock that moves only when the test says so.
class CHandClock final : public CClockSource {
 public:
  int64_t now = 0;
  int64_t Counter() const override { return now; }
  int64_t Frequency() const override { return 1000; }
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = os::MakeTemporaryFolder("ov_window_");
    ASSERT_FALSE(folder.empty());
    messages.Initialise(folder.c_str(), "Emberlyn");
    memory.Initialise(&messages);
    files.Initialise(&messages, &memory, folder.c_str());
    config.Initialise(&messages, &memory, &files, folder.c_str(), "Emberlyn");
    timer.SetClockSource(&clock);
    timer.Initialise();
    window.SetOpenGLDriver(&glDriver);
  }

  void TearDown() override {
    window.DestroyWindow();
    config.Release();
    files.Shutdown();
    memory.Release();
    messages.Shutdown();
    os::RemoveFolderTree(folder);
  }

  SEngineSettings& Settings() { return config.GetSettings(); }

  void Create(os::WindowHandle parent = nullptr, bool cursorVisible = true, bool showInTaskbar = true) {
    window.CreateWindow({&messages, &memory, nullptr, &timer}, &config, &keys, &gl, parent, "Emberlyn 1.00",
                        cursorVisible, showInTaskbar);
  }

  // The stored messages from `from` on, each without its line feeds.
  std::vector<std::string> Lines(int from = 0) const {
    std::vector<std::string> lines;
    for (int i = from; i < messages.GetCount(); ++i) {
      std::string text = messages.GetText(i);
      std::string clean;
      for (char c : text)
        if (c != '\n') clean += c;
      lines.push_back(clean);
    }
    return lines;
  }

  bool Logged(const std::string& line) const {
    for (const std::string& l : Lines())
      if (l == line) return true;
    return false;
  }

  int CountLogged(const std::string& line) const {
    int n = 0;
    for (const std::string& l : Lines()) n += l == line ? 1 : 0;
    return n;
  }

  // The lines that belong to `wanted`, in the order they were logged.
  std::vector<std::string> LinesAmong(const std::vector<std::string>& wanted, int from = 0) const {
    std::vector<std::string> picked;
    for (const std::string& l : Lines(from))
      for (const std::string& w : wanted)
        if (l == w) {
          picked.push_back(l);
          break;
        }
    return picked;
  }

  std::filesystem::path folder;
  os::fake::CFakeVideo video;
  CFakeGLDriver glDriver;
  CHandClock clock;
  CMessageManager messages;
  CMemoryManager memory;
  CFileManager files;
  CConfigManager config;
  CTimer timer;
  CKeyEventRecorder keys;
  COpenGLSubsystem gl;
  COpenGLWindow window;
};

}  // namespace windowtest
