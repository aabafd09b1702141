// Close requests by signal: SIGINT, SIGTERM and SIGHUP become the window's
// close request, so the run ends through the same orderly shutdown as
// closing the window.
#include <signal.h>

#include "os/Window.h"

namespace os {
namespace {

volatile sig_atomic_t g_closeRequested = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = static_cast<int>(sizeof kSignals / sizeof kSignals[0]);

int g_catchers = 0;  // callers of CatchCloseSignals not yet released
struct sigaction g_previous[kSignalCount];

void RequestClose(int) {
  g_closeRequested = 1;
}

}  // namespace

void CatchCloseSignals() {
  if (g_catchers++ > 0) return;
  struct sigaction action {};
  action.sa_handler = RequestClose;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

void ReleaseCloseSignals() {
  if (g_catchers == 0 || --g_catchers > 0) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
}

bool TakeCloseSignal() {
  if (!g_closeRequested) return false;
  g_closeRequested = 0;
  return true;
}

}  // namespace os
