#pragma once
// An event loop that a test turns by hand: constructing it installs it for
// every listener made afterwards, and Run delivers what is ready.
#include <functional>
#include <memory>
#include <vector>

#include "os/EventLoop.h"

namespace os::fake {

class CFakeEventLoop final : public IEventLoop {
 public:
  CFakeEventLoop();
  ~CFakeEventLoop() override;
  CFakeEventLoop(const CFakeEventLoop&) = delete;
  CFakeEventLoop& operator=(const CFakeEventLoop&) = delete;

  void Defer(std::function<void()> call) override;
  std::unique_ptr<IReadableWatch> WatchReadable(int descriptor, std::function<void()> onReadable) override;

  // Runs the deferred calls and the watches of readable descriptors, turn
  // after turn, until a turn finds nothing to do or `turns` have run. The
  // number of turns that did something.
  int Run(int turns = 100);
  // How many descriptors are being watched.
  size_t Watched() const;

 private:
  struct SWatch;
  class CWatch;
  std::vector<std::function<void()>> m_deferred;
  std::vector<std::shared_ptr<SWatch>> m_watches;
};

}  // namespace os::fake
