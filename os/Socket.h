#pragma once
// A TCP stream socket for the manager's small network clients. Every wait is
// bounded and hands the time back to the caller in short slices (the wait
// callback), so a window can stay painted while a server is slow.
#include <cstddef>
#include <functional>
#include <string>

namespace os {

// Called between the slices of every wait; may be empty.
using WaitCallback = std::function<void()>;

class CStreamSocket {
 public:
  CStreamSocket() = default;
  CStreamSocket(const CStreamSocket&) = delete;
  CStreamSocket& operator=(const CStreamSocket&) = delete;
  ~CStreamSocket() { Close(); }

  // Resolves the host (a name, or an IPv4 or IPv6 literal, used as it is) and
  // tries its addresses in order until one accepts, waiting at most timeoutMs
  // in all. False when none could be reached in that time.
  bool Connect(const std::string& host, int port, int timeoutMs, const WaitCallback& wait);
  // Sends every byte, waiting at most timeoutMs for the peer to take them.
  bool SendAll(const char* data, size_t size, int timeoutMs, const WaitCallback& wait);
  bool SendAll(const std::string& text, int timeoutMs, const WaitCallback& wait) {
    return SendAll(text.data(), text.size(), timeoutMs, wait);
  }

  enum class EReceive { Data, Closed, TimedOut, Error };
  // Waits at most timeoutMs for bytes and takes up to `size` of them; `received`
  // holds their count when the result is Data.
  EReceive Receive(char* buffer, size_t size, size_t& received, int timeoutMs, const WaitCallback& wait);

  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  // Polls for the events until they arrive or the deadline passes; false on a
  // time-out or a poll error.
  bool WaitFor(short events, long long deadlineMs, const WaitCallback& wait);

  int fd_ = -1;
};

// This machine's host name as the network knows it; "localhost" when it has none.
std::string LocalHostName();

}  // namespace os
