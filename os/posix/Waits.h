#pragma once
// Bounded waits of the posix backend: deadlines in milliseconds of the
// monotonic clock, and a descriptor polled until one.
#include <functional>

namespace os::posix {

// Now on the monotonic clock, in milliseconds.
long long MonotonicMs();

// Polls the descriptor until one of the events (or an error or hang-up)
// arrives or the deadline passes, calling `between` after every slice of at
// most sliceMs that ends without them. False on a time-out or a poll error.
bool WaitForEvents(int descriptor, short events, long long deadlineMs, int sliceMs,
                   const std::function<void()>& between = {});

}  // namespace os::posix
