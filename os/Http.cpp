// The core of HTTP: the list of backends, the choice among them, and what
// every backend shares (time-outs, the pump, the client).
#include "os/Http.h"

#include <cstring>

#include "os/Backends.h"

namespace os {

namespace {

// The closing nullptr keeps the array from being empty when no backend is compiled in; both loops
// over it skip null entries.
const SHttpBootstrap* const kHttpBootstraps[] = {
#ifdef OV_HAVE_CURL
    &kCurlHttpBootstrap,
#endif
    nullptr,
};

SHttpTimeouts g_timeouts;
HttpPump g_pump = nullptr;
void* g_pumpContext = nullptr;
const SHttpDriver* g_active = nullptr;
// Records that a choice was made, not that it succeeded: g_active can still be nullptr while this
// is true.
bool g_chosen = false;

}  // namespace

void SetHttpTimeouts(const SHttpTimeouts& timeouts) {
  g_timeouts = timeouts;
}

SHttpTimeouts HttpTimeouts() {
  return g_timeouts;
}

void SetHttpPump(HttpPump pump, void* context) {
  g_pump = pump;
  g_pumpContext = context;
}

void PumpHttp() {
  if (g_pump) g_pump(g_pumpContext);
}

bool SelectHttpDriver(const char* name) {
  for (const SHttpBootstrap* entry : kHttpBootstraps) {
    if (!entry || !name || std::strcmp(entry->name, name) != 0) continue;
    const SHttpDriver* driver = entry->create();
    // Returns before either global changes, so a named driver that cannot run leaves the earlier
    // choice in force.
    if (!driver) return false;
    g_active = driver;
    g_chosen = true;
    return true;
  }
  return false;
}

const SHttpDriver* ActiveHttpDriver() {
  if (!g_chosen) {
    // Set before the search so that a search finding nothing is not repeated; from then on only a
    // successful SelectHttpDriver can supply a driver.
    g_chosen = true;
    for (const SHttpBootstrap* entry : kHttpBootstraps) {
      if (!entry) continue;
      if ((g_active = entry->create()) != nullptr) break;
    }
  }
  return g_active;
}

bool HttpServerReachable(const std::string& host, int port) {
  if (host.empty() || port <= 0 || port > 65535) return false;
  const SHttpDriver* driver = ActiveHttpDriver();
  return driver && driver->transport->Reachable(host, port);
}

// Keeps the transport that opened the session, so a later SelectHttpDriver affects new clients
// only and the destructor closes the session through its own transport.
CHttpClient::CHttpClient(const std::string& agent) {
  if (const SHttpDriver* driver = ActiveHttpDriver()) {
    m_transport = driver->transport;
    m_session = m_transport->OpenSession(agent);
  }
}

CHttpClient::~CHttpClient() {
  if (m_session) m_transport->CloseSession(m_session);
}

int CHttpClient::Download(const std::string& url, const std::string& path) {
  return m_session ? m_transport->Download(m_session, url, path) : -1;
}

bool CHttpClient::Send(const std::string& url) {
  return m_session && m_transport->Send(m_session, url);
}

}  // namespace os
