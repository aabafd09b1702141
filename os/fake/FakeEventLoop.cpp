/*
 * Keeps deferred calls and descriptor watches in two lists that Run works through on the caller's
 * thread, polling without waiting. A watch is shared between the list and the handle given to the
 * caller; destroying the handle only marks it inactive, and a later turn removes it. This lets
 * callbacks add or drop watches, their own included, while a turn runs.
 */
#include "os/fake/FakeEventLoop.h"

#include <poll.h>

#include <algorithm>

namespace os::fake {

struct CFakeEventLoop::SWatch {
  int descriptor;
  std::function<void()> onReadable;
  bool active = true;
};

class CFakeEventLoop::CWatch final : public IReadableWatch {
 public:
  explicit CWatch(std::shared_ptr<SWatch> watch) : m_watch(std::move(watch)) {}
  ~CWatch() override { m_watch->active = false; }

 private:
  std::shared_ptr<SWatch> m_watch;
};

CFakeEventLoop::CFakeEventLoop() {
  InstallEventLoop(this);
}

CFakeEventLoop::~CFakeEventLoop() {
  InstallEventLoop(nullptr);
}

void CFakeEventLoop::Defer(std::function<void()> call) {
  m_deferred.push_back(std::move(call));
}

std::unique_ptr<IReadableWatch> CFakeEventLoop::WatchReadable(int descriptor,
                                                              std::function<void()> onReadable) {
  if (descriptor < 0) return nullptr;
  auto watch = std::make_shared<SWatch>(SWatch{descriptor, std::move(onReadable)});
  m_watches.push_back(watch);
  return std::make_unique<CWatch>(std::move(watch));
}

size_t CFakeEventLoop::Watched() const {
  return static_cast<size_t>(
      std::count_if(m_watches.begin(), m_watches.end(),
                    [](const std::shared_ptr<SWatch>& watch) { return watch->active; }));
}

int CFakeEventLoop::Run(int turns) {
  int busy = 0;
  for (int turn = 0; turn < turns; ++turn) {
    std::erase_if(m_watches, [](const std::shared_ptr<SWatch>& watch) { return !watch->active; });
    // This turn's work: what was deferred before it and the descriptors
    // ready now. Both may change while it runs.
    std::vector<std::function<void()>> deferred;
    // Calls deferred during this turn land in the emptied member and wait for the next one, so the
    // loop below never walks a growing vector.
    deferred.swap(m_deferred);
    std::vector<std::shared_ptr<SWatch>> ready;
    for (const std::shared_ptr<SWatch>& watch : m_watches) {
      pollfd entry{watch->descriptor, POLLIN, 0};
      if (poll(&entry, 1, 0) > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR))) ready.push_back(watch);
    }
    // An idle turn is not counted: a call that defers one more call makes two busy turns, and Run
    // returns 2.
    if (deferred.empty() && ready.empty()) break;
    ++busy;
    for (std::function<void()>& call : deferred) call();
    // An earlier callback of this turn may have dropped the watch. The copy in ready keeps the
    // function alive even if it drops its own.
    for (const std::shared_ptr<SWatch>& watch : ready)
      if (watch->active) watch->onReadable();
  }
  return busy;
}

}  // namespace os::fake
