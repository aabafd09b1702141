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

// One client with its agent name, for a series of requests.
class CHttpClient {
 public:
  explicit CHttpClient(const std::string& agent);
  ~CHttpClient();
  CHttpClient(const CHttpClient&) = delete;
  CHttpClient& operator=(const CHttpClient&) = delete;

  // False when the client could not be set up; every request then fails.
  bool IsOpen() const { return m_handle != nullptr; }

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
  void* m_handle = nullptr;
};

}  // namespace os
