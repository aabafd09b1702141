#pragma once
// Messages to a program's main window from any process of the session,
// found by the window's title; also how a second start finds the first copy.
// The listening side runs on the program's event loop.
#include <functional>
#include <memory>
#include <string>

namespace os {

// The message that asks the running copy to raise its window.
constexpr int kRestoreWindowMessage = 0;

// Sends a message to the copy whose window has that title; false when no
// copy listens.
bool PostWindowMessage(const std::string& title, int message);

// Listens for the messages to the window of that title while it lives.
class CWindowMessageListener {
 public:
  using Handler = std::function<void(int message)>;
  CWindowMessageListener();
  ~CWindowMessageListener();
  CWindowMessageListener(const CWindowMessageListener&) = delete;
  CWindowMessageListener& operator=(const CWindowMessageListener&) = delete;

  // False when another copy already listens under that title (or the
  // endpoint cannot be made). Messages arrive on the event loop.
  bool Listen(const std::string& title, Handler handler);
  // Messages are handled one at a time from the event loop; while blocked
  // (and while a handler runs) arriving ones wait their turn.
  void SetBlocked(bool blocked);

 private:
  struct SState;
  std::unique_ptr<SState> m_state;
};

// Where the endpoint of a title lives: $XDG_RUNTIME_DIR/<title>, else the
// user's cache home.
std::string WindowMessageEndpoint(const std::string& title);

}  // namespace os
