#pragma once
// Messages to a program from any process of the session, found by a name:
// the title of its main window, or the program's own name. Also how a second
// start finds the first copy. The listening side runs on the program's event
// loop (os/EventLoop.h); what arrives is handed over one message at a time.
#include <functional>
#include <memory>
#include <string>

namespace os {

// The longest line a listener takes; a sender of a longer one is cut off.
constexpr size_t kMessageLineLimit = 1024;

// Sends one line of text (without its line feed) to the program listening
// under that name; false when no one listens.
bool PostMessageLine(const std::string& name, const std::string& line);

// Listens for the lines sent under a name while it lives.
class CMessageLineListener {
 public:
  using Handler = std::function<void(const std::string& line)>;
  CMessageLineListener();
  ~CMessageLineListener();
  CMessageLineListener(const CMessageLineListener&) = delete;
  CMessageLineListener& operator=(const CMessageLineListener&) = delete;

  // False when another copy already listens under that name, when the
  // endpoint cannot be made, or when the program has no event loop.
  bool Listen(const std::string& name, Handler handler);
  // Lines are handled one at a time from the event loop; while blocked (and
  // while a handler runs) arriving ones wait their turn.
  void SetBlocked(bool blocked);

 private:
  struct SState;
  std::unique_ptr<SState> m_state;
};

// Window messages: a number each, sent as a line of its decimal digits.

// The message that asks the running copy to raise its window.
constexpr int kRestoreWindowMessage = 0;

// Sends a message to the copy whose window has that title; false when no
// copy listens.
bool PostWindowMessage(const std::string& title, int message);

// Listens for the messages to the window of that title while it lives; lines
// that are not a number are ignored.
class CWindowMessageListener {
 public:
  using Handler = std::function<void(int message)>;
  bool Listen(const std::string& title, Handler handler);
  void SetBlocked(bool blocked) { m_lines.SetBlocked(blocked); }

 private:
  CMessageLineListener m_lines;
};

// The number a window message's line holds; false when it holds none.
bool ParseWindowMessage(const std::string& line, int& message);

// Where the endpoint of a name lives: $XDG_RUNTIME_DIR/<name>, else the
// user's cache home.
std::string WindowMessageEndpoint(const std::string& name);

}  // namespace os
