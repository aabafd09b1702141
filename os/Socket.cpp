// The core of stream sockets: the list of backends, the choice among them,
// and the socket the clients use over the active one.
#include "os/Socket.h"

#include "os/BackendChoice.h"
#include "os/Backends.h"

namespace os {

namespace {

const SSocketBootstrap* const kSocketBootstraps[] = {
    &kPosixSocketBootstrap,
    nullptr,
};

CBackendChoice<SSocketBootstrap> g_choice(kSocketBootstraps);

}  // namespace

bool SelectSocketDriver(const char* name) {
  return g_choice.Select(name);
}

const SSocketDriver* ActiveSocketDriver() {
  return g_choice.Create();
}

// Takes its connection from the driver in use at this moment; a later SelectSocketDriver does not
// move an existing socket. Without a driver m_connection stays null, which each method tests
// before forwarding.
CStreamSocket::CStreamSocket() {
  if (const SSocketDriver* driver = ActiveSocketDriver()) m_connection = driver->open();
}

CStreamSocket::~CStreamSocket() {
  Close();
}

bool CStreamSocket::Connect(const std::string& host, int port, int timeoutMs, const WaitCallback& wait) {
  return m_connection && m_connection->Connect(host, port, timeoutMs, wait);
}

bool CStreamSocket::SendAll(const char* data, size_t size, int timeoutMs, const WaitCallback& wait) {
  return m_connection && m_connection->SendAll(data, size, timeoutMs, wait);
}

EReceive CStreamSocket::Receive(char* buffer, size_t size, size_t& received, int timeoutMs,
                                const WaitCallback& wait) {
  // Cleared before the backend is asked, so the caller finds a count of 0, not a stale one, when
  // there is no connection and the result is Error.
  received = 0;
  return m_connection ? m_connection->Receive(buffer, size, received, timeoutMs, wait) : EReceive::Error;
}

// Closes the connection but keeps its object, so a later Connect on this socket goes to the same
// one.
void CStreamSocket::Close() {
  if (m_connection) m_connection->Close();
}

bool CStreamSocket::IsOpen() const {
  return m_connection && m_connection->IsOpen();
}

std::string LocalHostName() {
  const SSocketDriver* driver = ActiveSocketDriver();
  // Asks the driver directly, so no socket has to be made to learn the name.
  return driver ? driver->localHostName() : "localhost";
}

}  // namespace os
