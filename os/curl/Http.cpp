// HTTP through libcurl.
#include "os/Http.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "os/Backends.h"

namespace os {

namespace {

// libcurl's global set-up has to come before its other calls; call_once keeps it to a single run
// even when several threads ask for the driver.
void InitialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl calls this again and again during a transfer, so PumpHttp gets its turns while
// curl_easy_perform blocks. A result other than 0 would abort the transfer.
int Progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  PumpHttp();
  return 0;
}

void ApplyCommonOptions(CURL* curl) {
  const SHttpTimeouts timeouts = HttpTimeouts();
  // Keeps libcurl from using signals for its time-outs, which would be process-wide and unsuitable
  // with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMilliseconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Works with the limit above: a transfer that averages less than 1 byte per second for this many
  // seconds is ended.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeouts.stallSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeouts.totalSeconds);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // The progress function is called only while NOPROGRESS is 0.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
}

// Loops because write may take only part of the block. libcurl compares the result with the size
// it handed over, and any other count fails the transfer.
size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  const int fd = *static_cast<int*>(user);
  const size_t total = size * count;
  size_t written = 0;
  while (written < total) {
    const ssize_t n = write(fd, data + written, total - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return 0;  // ends the transfer with a write error
    }
    written += static_cast<size_t>(n);
  }
  return total;
}

// Claims the whole block as handled; without a write function libcurl would print the body to
// standard output.
size_t Discard(char*, size_t size, size_t count, void*) {
  return size * count;
}

class CCurlTransport final : public IHttpTransport {
 public:
  bool Reachable(const std::string& host, int port) override;
  void* OpenSession(const std::string& agent) override;
  void CloseSession(void* session) override;
  int Download(void* session, const std::string& url, const std::string& path) override;
  bool Send(void* session, const std::string& url) override;
};

const SHttpDriver* MakeCurl() {
  InitialiseOnce();
  static CCurlTransport transport;
  static const SHttpDriver driver{"curl", &transport};
  return &driver;
}

}  // namespace

// A const object at namespace scope is otherwise local to its source file; the extern declaration
// makes it visible to the others.
extern const SHttpBootstrap kCurlHttpBootstrap;
const SHttpBootstrap kCurlHttpBootstrap{"curl", "HTTP through libcurl", MakeCurl};

bool CCurlTransport::Reachable(const std::string& host, int port) {
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  ApplyCommonOptions(curl);
  const std::string url = "http://" + host + ":" + std::to_string(port) + "/";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // The transfer ends once the connection stands and no request is sent, so the result says
  // nothing about how the server would answer.
  curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
  const CURLcode result = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  return result == CURLE_OK;
}

// The handle is reused by each Download and Send of the session, so the agent and other options
// stay set between calls.
void* CCurlTransport::OpenSession(const std::string& agent) {
  CURL* curl = curl_easy_init();
  if (curl) curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  return curl;
}

void CCurlTransport::CloseSession(void* session) {
  curl_easy_cleanup(static_cast<CURL*>(session));
}

// Writes to a temporary beside the target and renames it, so an existing file stays whole until
// the new one is complete. A 404 is returned as 404 and the temporary is removed; a failed
// transfer or rename gives -1.
int CCurlTransport::Download(void* session, const std::string& url, const std::string& path) {
  CURL* curl = static_cast<CURL*>(session);
  std::string temporary = path + ".part-XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return -1;

  ApplyCommonOptions(curl);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fd);
  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  if (result == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);

  bool keep = result == CURLE_OK && status == 200;
  // mkstemp creates the file readable by its owner alone (0600).
  if (fchmod(fd, 0644) != 0) keep = false;
  // close can report a write error that came late, so it is checked before the rename.
  if (close(fd) != 0) keep = false;
  if (keep && std::rename(temporary.c_str(), path.c_str()) != 0) {
    keep = false;
    status = -1;
  }
  if (!keep) unlink(temporary.c_str());
  if (result != CURLE_OK) return -1;
  return static_cast<int>(status);
}

// True means that the exchange completed: an error status such as 500 still counts as sent.
bool CCurlTransport::Send(void* session, const std::string& url) {
  CURL* curl = static_cast<CURL*>(session);
  ApplyCommonOptions(curl);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
  // Replaces the pointer to a local descriptor that an earlier Download left in the handle.
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
  return curl_easy_perform(curl) == CURLE_OK;
}

}  // namespace os
