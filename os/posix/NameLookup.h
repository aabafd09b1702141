#pragma once
// The name lookup of the posix stream sockets. A host given as an IPv4 or IPv6
// literal is used as it is; any other name is looked up on a helper thread
// while Connect waits for it in slices within the connection's time, so that a
// silent name server cannot hold the caller. A lookup that is not done by then
// is left to end on its own. Tests put in a lookup of their own here.
#include <sys/socket.h>

#include <functional>
#include <string>
#include <vector>

namespace os::posix {

// One address to try, as socket() and connect() take it.
struct SSocketAddress {
  int family = 0;
  int socktype = 0;
  int protocol = 0;
  sockaddr_storage address{};
  socklen_t length = 0;
};

// Looks up a host's stream addresses for a port, in the order to try them, and
// may block as long as it likes; none when the name is unknown. It runs on a
// helper thread, so it must not touch the caller's state.
using NameLookup = std::function<std::vector<SSocketAddress>(const std::string& host, int port)>;

// Makes `lookup` the one that later connections run for a host name (an empty
// one puts back the system's resolver) and returns the one it replaces.
NameLookup ReplaceNameLookup(NameLookup lookup);

}  // namespace os::posix
