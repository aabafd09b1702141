#include "os/Socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "os/Backends.h"

namespace os {
namespace {

// The longest a wait goes without handing control back to the caller.
constexpr int kSliceMs = 50;

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class CPosixConnection final : public IStreamConnection {
 public:
  ~CPosixConnection() override { Close(); }
  bool Connect(const std::string& host, int port, int timeoutMs, const WaitCallback& wait) override;
  bool SendAll(const char* data, size_t size, int timeoutMs, const WaitCallback& wait) override;
  EReceive Receive(char* buffer, size_t size, size_t& received, int timeoutMs,
                   const WaitCallback& wait) override;
  void Close() override;
  bool IsOpen() const override { return fd_ >= 0; }

 private:
  // Polls for the events until they arrive or the deadline passes; false on a
  // time-out or a poll error.
  bool WaitFor(short events, long long deadlineMs, const WaitCallback& wait);

  int fd_ = -1;
};

bool CPosixConnection::WaitFor(short events, long long deadlineMs, const WaitCallback& wait) {
  for (;;) {
    const long long left = deadlineMs - NowMs();
    if (left <= 0) return false;
    pollfd entry{fd_, events, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left < kSliceMs ? left : kSliceMs));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
    if (wait) wait();
  }
}

bool CPosixConnection::Connect(const std::string& host, int port, int timeoutMs, const WaitCallback& wait) {
  Close();
  if (host.empty() || port <= 0 || port > 65535) return false;
  const long long deadline = NowMs() + timeoutMs;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return false;
  for (addrinfo* address = found; address; address = address->ai_next) {
    fd_ =
        socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
    if (fd_ < 0) continue;
    bool connected = connect(fd_, address->ai_addr, address->ai_addrlen) == 0;
    if (!connected && errno == EINPROGRESS && WaitFor(POLLOUT, deadline, wait)) {
      int error = 0;
      socklen_t length = sizeof error;
      connected = getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    if (connected) break;
    Close();
  }
  freeaddrinfo(found);
  return fd_ >= 0;
}

bool CPosixConnection::SendAll(const char* data, size_t size, int timeoutMs, const WaitCallback& wait) {
  if (fd_ < 0) return false;
  const long long deadline = NowMs() + timeoutMs;
  while (size > 0) {
    const ssize_t sent = send(fd_, data, size, MSG_NOSIGNAL);
    if (sent > 0) {
      data += sent;
      size -= static_cast<size_t>(sent);
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!WaitFor(POLLOUT, deadline, wait)) return false;
    } else {
      return false;
    }
  }
  return true;
}

EReceive CPosixConnection::Receive(char* buffer, size_t size, size_t& received, int timeoutMs,
                                   const WaitCallback& wait) {
  received = 0;
  if (fd_ < 0 || size == 0) return EReceive::Error;
  const long long deadline = NowMs() + timeoutMs;
  for (;;) {
    const ssize_t got = recv(fd_, buffer, size, 0);
    if (got > 0) {
      received = static_cast<size_t>(got);
      return EReceive::Data;
    }
    if (got == 0) return EReceive::Closed;
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return EReceive::Error;
    if (!WaitFor(POLLIN, deadline, wait)) return NowMs() >= deadline ? EReceive::TimedOut : EReceive::Error;
  }
}

void CPosixConnection::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

std::string PosixHostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
  return name;
}

const SSocketDriver* MakePosix() {
  static const SSocketDriver driver{
      "posix", [] { return std::unique_ptr<IStreamConnection>(new CPosixConnection); }, PosixHostName};
  return &driver;
}

}  // namespace

const SSocketBootstrap kPosixSocketBootstrap{"posix", "POSIX sockets", MakePosix};

}  // namespace os
