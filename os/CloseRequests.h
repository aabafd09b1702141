#pragma once
// The session's close requests (SIGINT, SIGTERM, SIGHUP) delivered on a
// program's event loop: while an object lives, each such signal calls its
// handler there once.
#include <functional>
#include <memory>

namespace os {

class CCloseRequests {
 public:
  explicit CCloseRequests(std::function<void()> handler);
  ~CCloseRequests();
  CCloseRequests(const CCloseRequests&) = delete;
  CCloseRequests& operator=(const CCloseRequests&) = delete;

 private:
  struct SState;
  std::unique_ptr<SState> m_state;
};

}  // namespace os
