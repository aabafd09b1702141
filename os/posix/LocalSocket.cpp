// Local stream sockets: Unix domain sockets at a path.
#include "os/LocalSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "os/posix/Waits.h"

namespace os {
namespace {

bool MakeAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

enum class EProbe { Listening, Nobody, Error };

// Whether a listener answers at the address: refused means an endpoint
// without a process behind it.
EProbe Probe(const sockaddr_un& address) {
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (probe < 0) return EProbe::Error;
  const int result = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int error = errno;
  close(probe);
  // A full backlog (EAGAIN) still means a listener is there.
  if (result == 0 || error == EAGAIN) return EProbe::Listening;
  return error == ECONNREFUSED || error == ENOENT ? EProbe::Nobody : EProbe::Error;
}

}  // namespace

CLocalConnection::~CLocalConnection() {
  if (m_descriptor >= 0) close(m_descriptor);
}

CLocalConnection::ERead CLocalConnection::Read(std::string& text, size_t limit) {
  char buffer[256];
  for (;;) {
    if (text.size() >= limit) return ERead::Full;
    const size_t room = limit - text.size();
    const ssize_t got = recv(m_descriptor, buffer, room < sizeof buffer ? room : sizeof buffer, 0);
    if (got > 0) {
      text.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got == 0) return ERead::Closed;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? ERead::Drained : ERead::Closed;
  }
}

bool CLocalListener::Listen(const std::string& path) {
  Close();
  sockaddr_un address;
  if (!MakeAddress(path, address)) return false;
  // The probe, the removal of a stale endpoint and the new one happen under a
  // lock, so a copy starting at the same moment cannot remove a fresh one.
  const std::string lockPath = path + ".lock";
  const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return false;
  while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  bool listening = false;
  if (Probe(address) == EProbe::Nobody) {
    unlink(path.c_str());
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Only this user may connect: the endpoint is made without any other's access.
    const mode_t previous = umask(0077);
    const bool bound =
        descriptor >= 0 && bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    umask(previous);
    struct stat made {};
    if (bound && listen(descriptor, 16) == 0 && stat(path.c_str(), &made) == 0) {
      m_descriptor = descriptor;
      m_path = path;
      m_inode = made.st_ino;
      listening = true;
    } else if (descriptor >= 0) {
      close(descriptor);
    }
  }
  close(lock);
  return listening;
}

std::unique_ptr<CLocalConnection> CLocalListener::Accept() {
  if (m_descriptor < 0) return nullptr;
  for (;;) {
    const int accepted = accept4(m_descriptor, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (accepted >= 0) return std::make_unique<CLocalConnection>(accepted);
    if (errno != EINTR && errno != ECONNABORTED) return nullptr;
  }
}

void CLocalListener::Close() {
  if (m_descriptor < 0) return;
  close(m_descriptor);
  m_descriptor = -1;
  struct stat current {};
  if (stat(m_path.c_str(), &current) == 0 && current.st_ino == m_inode) unlink(m_path.c_str());
  m_path.clear();
}

bool SendLocal(const std::string& path, const std::string& bytes, int timeoutMs) {
  sockaddr_un address;
  if (!MakeAddress(path, address)) return false;
  const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (descriptor < 0) return false;
  const long long deadline = posix::MonotonicMs() + timeoutMs;
  bool connected = false;
  // A listener whose backlog is full refuses for the moment; ask again until the time is up.
  for (;;) {
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      connected = true;
      break;
    }
    if (errno != EAGAIN && errno != EINTR) break;
    if (posix::MonotonicMs() >= deadline) break;
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  size_t sent = 0;
  while (connected && sent < bytes.size()) {
    const ssize_t put = send(descriptor, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (put > 0) {
      sent += static_cast<size_t>(put);
    } else if (put < 0 && errno == EINTR) {
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!posix::WaitForEvents(descriptor, POLLOUT, deadline, timeoutMs)) break;
    } else {
      break;
    }
  }
  close(descriptor);
  return connected && sent == bytes.size();
}

}  // namespace os
