// Close signals through a pipe watched by the event loop.
#include "os/CloseRequests.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QtCore/QSocketNotifier>

namespace os {

namespace {
int g_pipe[2] = {-1, -1};

// Runs in signal context, where write is permitted but Qt calls and allocation are not, so it only
// leaves a byte that wakes the notifier. The write end is non-blocking: a full pipe drops the byte
// instead of hanging the program.
void OnSignal(int) {
  const char byte = 1;
  if (g_pipe[1] >= 0) [[maybe_unused]]
    const ssize_t n = write(g_pipe[1], &byte, 1);
}
}  // namespace

struct CCloseRequests::SState {
  std::function<void()> handler;
  std::unique_ptr<QSocketNotifier> notifier;
  struct sigaction previous[3] = {};
};

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

CCloseRequests::CCloseRequests(std::function<void()> handler) : m_state(std::make_unique<SState>()) {
  m_state->handler = std::move(handler);
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  m_state->notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  SState* state = m_state.get();
  QObject::connect(state->notifier.get(), &QSocketNotifier::activated, state->notifier.get(), [state] {
    char bytes[16];
    // Empties the pipe, so signals that arrived close together lead to one handler call; the
    // non-blocking read ends the loop.
    while (read(g_pipe[0], bytes, sizeof(bytes)) > 0) {
    }
    if (state->handler) state->handler();
  });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &m_state->previous[i]);
}

CCloseRequests::~CCloseRequests() {
  // The earlier signal actions come back first, then the notifier goes, and the descriptor it
  // watches closes last.
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &m_state->previous[i], nullptr);
  m_state->notifier.reset();
  for (int& fd : g_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace os
