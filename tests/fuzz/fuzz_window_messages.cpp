// What another process of the session sends to a program's message endpoint:
// any bytes give whole lines no longer than the limit, and window messages
// that read back as the numbers they are.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "os/TemporaryFolder.h"
#include "os/WindowMessages.h"
#include "os/fake/FakeEventLoop.h"

namespace {

struct SSetup {
  os::fake::CFakeEventLoop loop;
  std::string folder = os::MakeTemporaryFolder("ov_fuzz_messages_");
  os::CMessageLineListener listener;
  std::string endpoint;
  SSetup() {
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    endpoint = os::WindowMessageEndpoint("Fuzz");
    const bool listening = listener.Listen("Fuzz", [](const std::string& line) {
      if (line.size() > os::kMessageLineLimit || line.find('\n') != std::string::npos) __builtin_trap();
      int message = 0;
      if (os::ParseWindowMessage(line, message) && os::ParseWindowMessage(std::to_string(message), message) &&
          line.find_first_not_of(" \t\r+-0123456789") != std::string::npos)
        __builtin_trap();
    });
    if (!listening) std::abort();
  }
  ~SSetup() { os::RemoveFolderTree(folder); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SSetup setup;
  const int sender = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, setup.endpoint.c_str(), setup.endpoint.size() + 1);
  if (sender < 0 || connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
  size_t sent = 0;
  for (int turns = 0; sent < size && turns < 1000; ++turns) {
    const ssize_t put = send(sender, data + sent, size - sent, MSG_NOSIGNAL);
    if (put > 0) sent += static_cast<size_t>(put);
    if (put < 0 && errno == EPIPE) break;  // cut off for a line too long
    setup.loop.Run();
  }
  close(sender);
  setup.loop.Run();
  return 0;
}
