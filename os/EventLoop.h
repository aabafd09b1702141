#pragma once
// A program's event loop as the platform layer's listeners need it: calls
// deferred to the loop, and descriptors watched for bytes to read. Listeners
// (os/WindowMessages.h, os/CloseRequests.h) keep their logic in the core and
// only hand their descriptors to the loop. The core (os/EventLoop.cpp) lists
// the backends: "qt" runs on the toolkit's loop of the programs (os/qt); tests
// turn a loop by hand (os/fake/FakeEventLoop.h).
#include <functional>
#include <memory>

namespace os {

// A descriptor being watched; the watch ends with the object.
class IReadableWatch {
 public:
  virtual ~IReadableWatch() = default;
};

class IEventLoop {
 public:
  virtual ~IEventLoop() = default;
  // Calls `call` from the loop once the caller has returned to it.
  virtual void Defer(std::function<void()> call) = 0;
  // Calls `onReadable` from the loop whenever the descriptor has bytes to
  // read, a connection to accept or has reached its end, while the watch lives.
  virtual std::unique_ptr<IReadableWatch> WatchReadable(int descriptor, std::function<void()> onReadable) = 0;
};

struct SEventLoopDriver {
  const char* name;
  IEventLoop* loop;
};
struct SEventLoopBootstrap {
  const char* name;
  const char* description;
  const SEventLoopDriver* (*create)();  // nullptr when the backend cannot run (no loop exists yet)
};

// Makes the named driver the one later listeners use; false, keeping the
// choice, when there is none of that name.
bool SelectEventLoopDriver(const char* name);
// Installs a loop for every later listener, ahead of the list (a test's own
// loop); none returns to the list. The loop must outlive its use.
void InstallEventLoop(IEventLoop* loop);
// The loop in use: the installed one, else the selected entry's, else the
// first entry's that runs; nullptr when there is none.
IEventLoop* ActiveEventLoop();

}  // namespace os
