// Messages between the processes of a session, and close signals, delivered
// on an event loop: here a loop the test turns by hand.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "os/CloseRequests.h"
#include "os/LocalSocket.h"
#include "os/WindowMessages.h"
#include "os/fake/FakeEventLoop.h"
#include "tests/os/OsTestSupport.h"

namespace {

class WindowMessagesTest : public ostest::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    m_runtime.emplace("XDG_RUNTIME_DIR", Root().c_str());
  }
  void TearDown() override {
    m_runtime.reset();
    TempFolderTest::TearDown();
  }

  os::fake::CFakeEventLoop m_loop;
  std::optional<ostest::ScopedEnv> m_runtime;
};

TEST_F(WindowMessagesTest, MessagesArriveInOrderAndOnlyNumbersCount) {
  os::CWindowMessageListener listener;
  std::vector<int> got;
  ASSERT_TRUE(listener.Listen("Main Window", [&](int message) { got.push_back(message); }));
  EXPECT_TRUE(os::PostWindowMessage("Main Window", 1034));
  // Several lines from one sender, and lines that are not a message.
  EXPECT_TRUE(
      os::SendLocal(os::WindowMessageEndpoint("Main Window"), "1035\nabc\n 1036\r\n\n12x\n-7\n", 1000));
  EXPECT_TRUE(got.empty()) << "nothing is delivered outside the loop";
  m_loop.Run();
  EXPECT_EQ(got, (std::vector<int>{1034, 1035, 1036, -7}));
  // The senders have gone, and so have their connections.
  EXPECT_EQ(m_loop.Watched(), 1u);
}

TEST_F(WindowMessagesTest, OneListenerPerNameAndAnEndpointLeftBehindIsTakenOver) {
  const std::string endpoint = os::WindowMessageEndpoint("Main Window");
  EXPECT_EQ(endpoint, Root() + "/Main Window");
  EXPECT_FALSE(os::PostWindowMessage("Main Window", 1)) << "nobody listens yet";
  {
    os::CWindowMessageListener first, second;
    ASSERT_TRUE(first.Listen("Main Window", [](int) {}));
    EXPECT_FALSE(second.Listen("Main Window", [](int) {}));
    struct stat made {};
    ASSERT_EQ(stat(endpoint.c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 0077, 0u) << "only the user may connect";
  }
  EXPECT_NE(access(endpoint.c_str(), F_OK), 0) << "a listener that ends removes its endpoint";

  // A copy that was killed leaves its socket file behind, with no one on it.
  const int dead = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, endpoint.c_str());
  ASSERT_EQ(bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(dead);
  EXPECT_FALSE(os::PostWindowMessage("Main Window", 1));
  os::CWindowMessageListener next;
  std::vector<int> got;
  ASSERT_TRUE(next.Listen("Main Window", [&](int message) { got.push_back(message); }));
  EXPECT_TRUE(os::PostWindowMessage("Main Window", 5));
  m_loop.Run();
  EXPECT_EQ(got, std::vector<int>{5});
}

TEST_F(WindowMessagesTest, ABlockedOrBusyListenerHandlesOneMessageAtATime) {
  os::CWindowMessageListener listener;
  std::vector<std::string> events;
  ASSERT_TRUE(listener.Listen("Main Window", [&](int message) {
    events.push_back("begin " + std::to_string(message));
    // A message sent while one is handled waits for it to end.
    if (message == 1) os::PostWindowMessage("Main Window", 2);
    m_loop.Run();
    events.push_back("end " + std::to_string(message));
  }));
  listener.SetBlocked(true);
  ASSERT_TRUE(os::PostWindowMessage("Main Window", 1));
  m_loop.Run();
  EXPECT_TRUE(events.empty()) << "a blocked listener holds its messages";
  listener.SetBlocked(false);
  m_loop.Run();
  EXPECT_EQ(events, (std::vector<std::string>{"begin 1", "end 1", "begin 2", "end 2"}));
}

TEST_F(WindowMessagesTest, TextLinesKeepTheirBytesAndATooLongLineEndsItsSender) {
  os::CMessageLineListener listener;
  std::vector<std::string> got;
  ASSERT_TRUE(listener.Listen("Tray", [&](const std::string& line) { got.push_back(line); }));
  EXPECT_TRUE(os::PostMessageLine("Tray", ""));
  EXPECT_TRUE(os::PostMessageLine("Tray", "0007 with spaces"));
  EXPECT_FALSE(os::PostMessageLine("Tray", "two\nlines")) << "a line cannot hold a line feed";
  EXPECT_FALSE(os::PostMessageLine("Tray", std::string(os::kMessageLineLimit + 1, 'x')));

  // A sender that keeps sending without ending its line is let go; what it
  // sent in whole lines before counts.
  const int sender = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, os::WindowMessageEndpoint("Tray").c_str());
  ASSERT_EQ(connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string flood = "first\n" + std::string(3 * os::kMessageLineLimit, 'y');
  ASSERT_EQ(send(sender, flood.data(), flood.size(), 0), static_cast<ssize_t>(flood.size()));
  m_loop.Run();
  EXPECT_EQ(got, (std::vector<std::string>{"", "0007 with spaces", "first"}));
  EXPECT_EQ(m_loop.Watched(), 1u) << "only the listener's own descriptor is left";
  close(sender);
}

TEST_F(WindowMessagesTest, ListeningNeedsAnEventLoop) {
  os::InstallEventLoop(nullptr);
  os::CWindowMessageListener listener;
  // The programs' loop comes from their application object, which a test of
  // the platform layer has not made.
  EXPECT_FALSE(listener.Listen("Main Window", [](int) {}));
  os::InstallEventLoop(&m_loop);
}

TEST_F(WindowMessagesTest, CloseSignalsReachTheHandlerOnTheLoopUntilTheRequestsEnd) {
  struct sigaction before {};
  sigaction(SIGTERM, nullptr, &before);
  int closes = 0;
  {
    os::CCloseRequests requests([&closes] { ++closes; });
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_EQ(closes, 0) << "the handler runs on the loop, not in the signal";
    m_loop.Run();
    EXPECT_EQ(closes, 1) << "requests waiting together are one close";
    ASSERT_EQ(raise(SIGINT), 0);
    m_loop.Run();
    EXPECT_EQ(closes, 2);
  }
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler) << "the previous handling comes back";
}

}  // namespace
