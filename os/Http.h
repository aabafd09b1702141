#pragma once
// HTTP requests to a web server, with bounded time-outs. While a request
// runs, the pump set with SetHttpPump is called often, so that a program with
// a window keeps it painted.
#include <string>

namespace os {

struct SHttpTimeouts {
  long connectMilliseconds = 4000;  // to reach the server
  long stallSeconds = 8;            // a transfer that moves no byte this long is given up
  long totalSeconds = 60;           // no request runs longer
};
void SetHttpTimeouts(const SHttpTimeouts& timeouts);
SHttpTimeouts HttpTimeouts();

using HttpPump = void (*)(void* context);
// nullptr clears it.
void SetHttpPump(HttpPump pump, void* context);

// True when a connection to host:port can be made within the connect time-out.
bool HttpServerReachable(const std::string& host, int port);

// What an HTTP backend does. A backend fills a driver table with it and
// declares its entry in os/Backends.h; the core picks the first entry that
// runs. Backends read HttpTimeouts() and call PumpHttp() while they wait.
class IHttpTransport {
 public:
  virtual ~IHttpTransport() = default;
  virtual bool Reachable(const std::string& host, int port) = 0;
  // A session for a series of requests by one agent; nullptr when none can
  // be made.
  virtual void* OpenSession(const std::string& agent) = 0;
  virtual void CloseSession(void* session) = 0;
  // As CHttpClient::Download and CHttpClient::Send.
  virtual int Download(void* session, const std::string& url, const std::string& path) = 0;
  virtual bool Send(void* session, const std::string& url) = 0;
};

struct SHttpDriver {
  const char* name;
  IHttpTransport* transport;
};
struct SHttpBootstrap {
  const char* name;
  const char* description;
  const SHttpDriver* (*create)();  // nullptr when the backend cannot run here
};

// Makes the named driver the active one; false (and the active one kept)
// when there is none of that name or it cannot run.
bool SelectHttpDriver(const char* name);
// The active driver, the first entry that runs unless one was selected;
// nullptr when this build has none, and every request then fails.
const SHttpDriver* ActiveHttpDriver();
// Calls the pump set with SetHttpPump.
void PumpHttp();

// One client with its agent name, for a series of requests.
class CHttpClient {
 public:
  explicit CHttpClient(const std::string& agent);
  ~CHttpClient();
  CHttpClient(const CHttpClient&) = delete;
  CHttpClient& operator=(const CHttpClient&) = delete;

  // False when the client could not be set up; every request then fails.
  bool IsOpen() const { return m_session != nullptr; }

  // GETs the address and keeps the body as the file at path only when the
  // answer is 200 and arrived whole: it is written under a temporary name in
  // the same folder and renamed when complete, so a failed request leaves no
  // file and an existing one unchanged. The answer's status (200, 404, ...),
  // or -1 when no answer arrived or the file could not be written.
  int Download(const std::string& url, const std::string& path);

  // GETs the address without reading the answer. True when the request was
  // sent and the server answered.
  bool Send(const std::string& url);

 private:
  IHttpTransport* m_transport = nullptr;
  void* m_session = nullptr;
};

}  // namespace os
