#pragma once
// A TCP stream socket for the manager's small network clients. Every wait is
// bounded and hands the time back to the caller in short slices (the wait
// callback), so a window can stay painted while a server is slow. The core
// (os/Socket.cpp) picks the backend; os/posix fills its table.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace os {

// Called between the slices of every wait; may be empty.
using WaitCallback = std::function<void()>;

enum class EReceive { Data, Closed, TimedOut, Error };

// One connection as a backend makes it. A backend fills a driver table with
// its maker and declares its entry in os/Backends.h; the core picks the first
// entry that runs.
class IStreamConnection {
 public:
  virtual ~IStreamConnection() = default;
  virtual bool Connect(const std::string& host, int port, int timeoutMs, const WaitCallback& wait) = 0;
  virtual bool SendAll(const char* data, size_t size, int timeoutMs, const WaitCallback& wait) = 0;
  virtual EReceive Receive(char* buffer, size_t size, size_t& received, int timeoutMs,
                           const WaitCallback& wait) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
};

struct SSocketDriver {
  const char* name;
  std::unique_ptr<IStreamConnection> (*open)();
  std::string (*localHostName)();
};
struct SSocketBootstrap {
  const char* name;
  const char* description;
  const SSocketDriver* (*create)();  // nullptr when the backend cannot run here
};

// Makes the named driver the one later sockets use; false, keeping the
// choice, when there is none of that name.
bool SelectSocketDriver(const char* name);
// The driver in use: the one selected, else the first entry that runs;
// nullptr when this build has none, and every socket then fails.
const SSocketDriver* ActiveSocketDriver();

// A stream socket of the active driver.
class CStreamSocket {
 public:
  using EReceive = os::EReceive;

  CStreamSocket();
  CStreamSocket(const CStreamSocket&) = delete;
  CStreamSocket& operator=(const CStreamSocket&) = delete;
  ~CStreamSocket();

  // Resolves the host (a name, or an IPv4 or IPv6 literal, used as it is) and
  // tries its addresses in order until one accepts, waiting at most timeoutMs
  // in all. False when none could be reached in that time.
  bool Connect(const std::string& host, int port, int timeoutMs, const WaitCallback& wait);
  // Sends every byte, waiting at most timeoutMs for the peer to take them.
  bool SendAll(const char* data, size_t size, int timeoutMs, const WaitCallback& wait);
  bool SendAll(const std::string& text, int timeoutMs, const WaitCallback& wait) {
    return SendAll(text.data(), text.size(), timeoutMs, wait);
  }
  // Waits at most timeoutMs for bytes and takes up to `size` of them; `received`
  // holds their count when the result is Data.
  EReceive Receive(char* buffer, size_t size, size_t& received, int timeoutMs, const WaitCallback& wait);

  void Close();
  bool IsOpen() const;

 private:
  std::unique_ptr<IStreamConnection> m_connection;
};

// This machine's host name as the network knows it; "localhost" when it has none.
std::string LocalHostName();

}  // namespace os
