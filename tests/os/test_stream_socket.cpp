// Stream sockets of the posix driver: a host name is looked up within the
// connection's time while the wait callback keeps running, a lookup given up
// ends on its own, and a literal address (IPv4 or IPv6) is used as it is.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os/Socket.h"
#include "os/posix/NameLookup.h"

namespace {

using os::posix::SSocketAddress;
using Clock = std::chrono::steady_clock;

// A listener on the loopback address of a family, on a port of the system's
// choice; not listening when the machine has no such address.
class CLoopbackListener {
 public:
  explicit CLoopbackListener(int family) {
    m_fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return;
    m_address.family = family;
    m_address.socktype = SOCK_STREAM;
    if (family == AF_INET6) {
      auto* v6 = reinterpret_cast<sockaddr_in6*>(&m_address.address);
      v6->sin6_family = AF_INET6;
      v6->sin6_addr = in6addr_loopback;
      m_address.length = sizeof *v6;
    } else {
      auto* v4 = reinterpret_cast<sockaddr_in*>(&m_address.address);
      v4->sin_family = AF_INET;
      v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      m_address.length = sizeof *v4;
    }
    sockaddr* raw = reinterpret_cast<sockaddr*>(&m_address.address);
    if (bind(m_fd, raw, m_address.length) != 0 || listen(m_fd, 4) != 0 ||
        getsockname(m_fd, raw, &m_address.length) != 0)
      Stop();
  }
  ~CLoopbackListener() { Stop(); }
  CLoopbackListener(const CLoopbackListener&) = delete;
  CLoopbackListener& operator=(const CLoopbackListener&) = delete;

  bool Listening() const { return m_fd >= 0; }
  const SSocketAddress& Address() const { return m_address; }
  int Port() const {
    const sockaddr* raw = reinterpret_cast<const sockaddr*>(&m_address.address);
    return raw->sa_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6*>(raw)->sin6_port)
                                      : ntohs(reinterpret_cast<const sockaddr_in*>(raw)->sin_port);
  }
  // The next connection, waiting at most two seconds; -1 when none came.
  int Accept() {
    pollfd entry{m_fd, POLLIN, 0};
    return poll(&entry, 1, 2000) > 0 ? accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  }
  void Stop() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd = -1;
  SSocketAddress m_address;
};

// What the test's lookup saw, shared with the helper thread that runs it.
struct SLookupProbe {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  int calls = 0;
  std::string host;
  int port = 0;

  void Open() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    opened.notify_all();
  }
  int Calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
};

// Puts in a lookup of the test's and, at the end, the system's one back. A
// lookup may wait for the probe to be opened, which the end does, and the
// helper thread of a connection that gave up on it must then let go of it.
class StreamSocket : public testing::Test {
 protected:
  static constexpr int kNever = -1;

  // A lookup that answers `answer` after `delayMs`, or with kNever only once
  // the probe is opened (at the latest after a minute, so that a connection
  // that waits for it fails the test rather than hanging it).
  void UseLookup(int delayMs, std::vector<SSocketAddress> answer) {
    std::shared_ptr<SLookupProbe> probe = m_probe;
    os::posix::ReplaceNameLookup([probe, delayMs, answer](const std::string& host, int port) {
      std::unique_lock<std::mutex> lock(probe->mutex);
      ++probe->calls;
      probe->host = host;
      probe->port = port;
      const auto delay =
          delayMs == kNever ? std::chrono::milliseconds(60000) : std::chrono::milliseconds(delayMs);
      probe->opened.wait_for(lock, delay, [&] { return probe->open; });
      return answer;
    });
  }

  void TearDown() override {
    os::posix::ReplaceNameLookup({});
    m_probe->Open();
    std::weak_ptr<SLookupProbe> held = m_probe;
    m_probe.reset();
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (!held.expired() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(held.expired()) << "a lookup thread still holds its lookup";
  }

  // Connects to a loopback listener by its literal address while any lookup
  // would stall, and sends a line each way.
  void ExpectLiteralRoundTrip(CLoopbackListener& listener, const char* literal) {
    UseLookup(kNever, {listener.Address()});
    os::CStreamSocket socket;
    ASSERT_TRUE(socket.Connect(literal, listener.Port(), 2000, {})) << literal;
    EXPECT_EQ(m_probe->Calls(), 0) << literal;
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(socket.SendAll("ping\n", 2000, {}));
    char got[16] = {};
    EXPECT_EQ(recv(peer, got, sizeof got, 0), 5);
    EXPECT_STREQ(got, "ping\n");
    EXPECT_EQ(send(peer, "pong\n", 5, MSG_NOSIGNAL), 5);
    char back[16] = {};
    size_t received = 0;
    EXPECT_EQ(socket.Receive(back, sizeof back - 1, received, 2000, {}), os::EReceive::Data);
    EXPECT_STREQ(back, "pong\n");
    close(peer);
  }

  std::shared_ptr<SLookupProbe> m_probe = std::make_shared<SLookupProbe>();
};

TEST_F(StreamSocket, ANameIsLookedUpWithinTheConnectionsTimeWhileTheCallerKeepsRunning) {
  CLoopbackListener listener(AF_INET);
  ASSERT_TRUE(listener.Listening());
  CLoopbackListener closed(AF_INET);
  closed.Stop();  // its port now refuses
  enum EAnswer { Listening, Refused };
  const struct {
    const char* name;
    int delayMs;
    std::vector<EAnswer> answer;
    bool connected;
    int leastWaits;  // calls of the wait callback at least
  } cases[] = {
      {"answers at once", 0, {Listening}, true, 0},
      {"answers late", 300, {Listening}, true, 3},
      {"first address refuses", 0, {Refused, Listening}, true, 0},
      {"unknown name", 0, {}, false, 0},
      {"never answers", kNever, {Listening}, false, 4},
  };
  constexpr int kTimeoutMs = 700;
  for (const auto& c : cases) {
    std::vector<SSocketAddress> answer;
    for (EAnswer a : c.answer) answer.push_back(a == Listening ? listener.Address() : closed.Address());
    UseLookup(c.delayMs, answer);
    os::CStreamSocket socket;
    int waits = 0;
    const auto start = Clock::now();
    EXPECT_EQ(socket.Connect("mail.example.test", 2525, kTimeoutMs, [&] { ++waits; }), c.connected) << c.name;
    const auto took = Clock::now() - start;
    EXPECT_EQ(socket.IsOpen(), c.connected) << c.name;
    EXPECT_GE(waits, c.leastWaits) << c.name;
    EXPECT_LT(took, std::chrono::milliseconds(kTimeoutMs + 1000)) << c.name;
    if (c.delayMs == kNever) {
      EXPECT_GE(took, std::chrono::milliseconds(kTimeoutMs - 10)) << c.name;
    }
    {
      std::lock_guard<std::mutex> lock(m_probe->mutex);
      EXPECT_EQ(m_probe->host, "mail.example.test") << c.name;
      EXPECT_EQ(m_probe->port, 2525) << c.name;
    }
    if (c.connected) {
      const int peer = listener.Accept();
      EXPECT_GE(peer, 0) << c.name;
      if (peer >= 0) close(peer);
    }
  }
}

TEST_F(StreamSocket, AnIPv4LiteralIsUsedWithoutALookup) {
  CLoopbackListener listener(AF_INET);
  ASSERT_TRUE(listener.Listening());
  ExpectLiteralRoundTrip(listener, "127.0.0.1");
}

TEST_F(StreamSocket, ConnectsOverIPv6Loopback) {
  CLoopbackListener listener(AF_INET6);
  if (!listener.Listening()) GTEST_SKIP() << "this machine has no IPv6 loopback";
  ExpectLiteralRoundTrip(listener, "::1");
}

}  // namespace
