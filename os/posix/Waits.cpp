/*
 * Measures time on a clock that setting the system date does not move, and cuts a poll into slices
 * so the caller's callback runs between them.
 */
#include "os/posix/Waits.h"

#include <poll.h>
#include <time.h>

#include <cerrno>

namespace os::posix {

long long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool WaitForEvents(int descriptor, short events, long long deadlineMs, int sliceMs,
                   const std::function<void()>& between) {
  for (;;) {
    const long long left = deadlineMs - MonotonicMs();
    if (left <= 0) return false;
    pollfd entry{descriptor, events, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left < sliceMs ? left : sliceMs));
    if (ready > 0) return true;
    // A poll interrupted by a signal counts as an ended slice; the deadline stays fixed.
    if (ready < 0 && errno != EINTR) return false;
    if (between) between();
  }
}

}  // namespace os::posix
