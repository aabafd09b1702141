// Close requests by signal: SIGINT, SIGTERM and SIGHUP become the window's
// close request, so the run ends through the same orderly shutdown as
// closing the window. A program that polls asks TakeCloseSignal each frame;
// one that waits on an event loop watches the pipe the handler writes to.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "os/Window.h"

namespace os {
namespace {

volatile sig_atomic_t g_closeRequested = 0;
int g_pipe[2] = {-1, -1};  // the handler's byte wakes a watching event loop

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = static_cast<int>(sizeof kSignals / sizeof kSignals[0]);

int g_catchers = 0;  // callers of CatchCloseSignals not yet released
struct sigaction g_previous[kSignalCount];

void RequestClose(int) {
  const int saved = errno;
  g_closeRequested = 1;
  const char byte = 1;
  if (g_pipe[1] >= 0) [[maybe_unused]]
    const ssize_t written = write(g_pipe[1], &byte, 1);  // a full pipe already wakes the loop
  errno = saved;
}

void DrainPipe() {
  char bytes[64];
  if (g_pipe[0] >= 0)
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

}  // namespace

void CatchCloseSignals() {
  if (g_catchers++ > 0) return;
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = RequestClose;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

void ReleaseCloseSignals() {
  if (g_catchers == 0 || --g_catchers > 0) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  for (int& end : g_pipe) {
    if (end >= 0) close(end);
    end = -1;
  }
}

bool TakeCloseSignal() {
  DrainPipe();
  if (!g_closeRequested) return false;
  g_closeRequested = 0;
  return true;
}

int CloseSignalDescriptor() {
  return g_pipe[0];
}

}  // namespace os
