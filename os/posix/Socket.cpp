#include "os/Socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "os/Backends.h"
#include "os/posix/NameLookup.h"
#include "os/posix/Waits.h"

namespace os {
namespace {

// The longest a wait goes without handing control back to the caller.
constexpr int kSliceMs = 50;

using posix::MonotonicMs;

std::mutex g_lookupMutex;
posix::NameLookup g_lookup;  // empty: the system's resolver

std::vector<posix::SSocketAddress> Addresses(const addrinfo* list) {
  std::vector<posix::SSocketAddress> addresses;
  for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
    if (!entry->ai_addr || entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    posix::SSocketAddress address;
    address.family = entry->ai_family;
    address.socktype = entry->ai_socktype;
    address.protocol = entry->ai_protocol;
    std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
    address.length = entry->ai_addrlen;
    addresses.push_back(address);
  }
  return addresses;
}

// getaddrinfo for stream sockets; `flags` beyond the socket type's.
std::vector<posix::SSocketAddress> GetAddresses(const std::string& host, int port, int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return {};
  std::vector<posix::SSocketAddress> addresses = Addresses(found);
  freeaddrinfo(found);
  return addresses;
}

std::vector<posix::SSocketAddress> SystemLookup(const std::string& host, int port) {
  return GetAddresses(host, port, AI_ADDRCONFIG);
}

// What a lookup thread and the connection waiting for it share. The thread
// keeps its own reference, so a lookup given up at the deadline finishes into
// this record and frees it, whatever has become of the connection.
struct SLookupState {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::vector<posix::SSocketAddress> addresses;
};

// Looks a name up on a helper thread, handing control back to `wait` between
// slices; false when the deadline passes first or no thread can be started.
bool LookUp(const std::string& host, int port, long long deadlineMs, const WaitCallback& wait,
            std::vector<posix::SSocketAddress>& addresses) {
  posix::NameLookup lookup;
  {
    std::lock_guard<std::mutex> lock(g_lookupMutex);
    lookup = g_lookup;
  }
  auto state = std::make_shared<SLookupState>();
  try {
    std::thread([state, lookup = std::move(lookup), host, port] {
      std::vector<posix::SSocketAddress> found;
      try {
        found = lookup ? lookup(host, port) : SystemLookup(host, port);
      } catch (...) {
        found.clear();  // a lookup that fails finds nothing
      }
      std::lock_guard<std::mutex> lock(state->mutex);
      state->addresses = std::move(found);
      state->done = true;
      state->finished.notify_one();
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  std::unique_lock<std::mutex> lock(state->mutex);
  for (;;) {
    if (state->done) {
      addresses = std::move(state->addresses);
      return true;
    }
    const long long left = deadlineMs - MonotonicMs();
    if (left <= 0) return false;
    state->finished.wait_for(lock, std::chrono::milliseconds(left < kSliceMs ? left : kSliceMs));
    if (state->done || !wait) continue;
    lock.unlock();
    wait();
    lock.lock();
  }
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
  return posix::WaitForEvents(fd_, events, deadlineMs, kSliceMs, wait);
}

bool CPosixConnection::Connect(const std::string& host, int port, int timeoutMs, const WaitCallback& wait) {
  Close();
  if (host.empty() || port <= 0 || port > 65535) return false;
  const long long deadline = MonotonicMs() + timeoutMs;
  // A literal address needs no lookup (and is not dropped for want of a
  // configured address of its family, as AI_ADDRCONFIG would).
  std::vector<posix::SSocketAddress> addresses = GetAddresses(host, port, AI_NUMERICHOST);
  if (addresses.empty() && !LookUp(host, port, deadline, wait, addresses)) return false;
  for (const posix::SSocketAddress& address : addresses) {
    fd_ = socket(address.family, address.socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.protocol);
    if (fd_ < 0) continue;
    bool connected = connect(fd_, reinterpret_cast<const sockaddr*>(&address.address), address.length) == 0;
    if (!connected && errno == EINPROGRESS && WaitFor(POLLOUT, deadline, wait)) {
      int error = 0;
      socklen_t length = sizeof error;
      connected = getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    if (connected) break;
    Close();
  }
  return fd_ >= 0;
}

bool CPosixConnection::SendAll(const char* data, size_t size, int timeoutMs, const WaitCallback& wait) {
  if (fd_ < 0) return false;
  const long long deadline = MonotonicMs() + timeoutMs;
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
  const long long deadline = MonotonicMs() + timeoutMs;
  for (;;) {
    const ssize_t got = recv(fd_, buffer, size, 0);
    if (got > 0) {
      received = static_cast<size_t>(got);
      return EReceive::Data;
    }
    if (got == 0) return EReceive::Closed;
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return EReceive::Error;
    if (!WaitFor(POLLIN, deadline, wait))
      return MonotonicMs() >= deadline ? EReceive::TimedOut : EReceive::Error;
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

posix::NameLookup posix::ReplaceNameLookup(NameLookup lookup) {
  std::lock_guard<std::mutex> lock(g_lookupMutex);
  std::swap(g_lookup, lookup);
  return lookup;
}

const SSocketBootstrap kPosixSocketBootstrap{"posix", "POSIX sockets", MakePosix};

}  // namespace os
