// Close requests on an event loop: the loop watches the close signals' pipe.
#include "os/CloseRequests.h"

#include "os/EventLoop.h"
#include "os/Window.h"

namespace os {

struct CCloseRequests::SState {
  std::unique_ptr<IReadableWatch> watch;
};

CCloseRequests::CCloseRequests(std::function<void()> handler) : m_state(std::make_unique<SState>()) {
  // A request that arrived before (the program caught the signals from its
  // start) leaves the pipe readable, so it reaches the handler at once.
  CatchCloseSignals();
  if (IEventLoop* loop = ActiveEventLoop())
    m_state->watch = loop->WatchReadable(CloseSignalDescriptor(), [handler = std::move(handler)] {
      if (TakeCloseSignal() && handler) handler();
    });
}

CCloseRequests::~CCloseRequests() {
  m_state->watch.reset();
  ReleaseCloseSignals();
}

}  // namespace os
