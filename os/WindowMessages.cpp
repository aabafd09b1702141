// Messages as lines of text over a local socket whose endpoint is named after
// the listener; window messages are lines of one decimal number. The
// listener's descriptors are watched by the program's event loop.
#include "os/WindowMessages.h"

#include <cstdint>
#include <deque>
#include <vector>

#include "os/Environment.h"
#include "os/EventLoop.h"
#include "os/LocalSocket.h"

namespace os {

namespace {

constexpr int kSendMilliseconds = 1000;
constexpr size_t kConnectionLimit = 4096;

}  // namespace

bool ParseWindowMessage(const std::string& line, int& message) {
  size_t begin = 0, end = line.size();
  while (begin < end && (line[begin] == ' ' || line[begin] == '\t' || line[begin] == '\r')) ++begin;
  while (end > begin && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) --end;
  // A sign, then one to ten digits, and nothing else.
  const bool negative = begin < end && line[begin] == '-';
  if (begin < end && (line[begin] == '-' || line[begin] == '+')) ++begin;
  if (begin == end || end - begin > 10) return false;
  long long value = 0;
  for (size_t i = begin; i < end; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
    value = value * 10 + (line[i] - '0');
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  message = static_cast<int>(value);
  return true;
}

std::string WindowMessageEndpoint(const std::string& name) {
  std::string folder = EnvironmentVariable("XDG_RUNTIME_DIR");
  if (folder.empty() || folder[0] != '/') {
    folder = EnvironmentVariable("XDG_CACHE_HOME");
    if (folder.empty() || folder[0] != '/') folder = HomeFolder() + "/.cache";
  }
  std::string file;
  for (char c : name) file += c == '/' ? '_' : c;
  return folder + "/" + file;
}

bool PostMessageLine(const std::string& name, const std::string& line) {
  if (line.size() > kMessageLineLimit || line.find('\n') != std::string::npos) return false;
  return SendLocal(WindowMessageEndpoint(name), line + "\n", kSendMilliseconds);
}

bool PostWindowMessage(const std::string& title, int message) {
  return PostMessageLine(title, std::to_string(message));
}

bool CWindowMessageListener::Listen(const std::string& title, Handler handler) {
  return m_lines.Listen(title, [handler = std::move(handler)](const std::string& line) {
    int message = 0;
    if (handler && ParseWindowMessage(line, message)) handler(message);
  });
}

struct CMessageLineListener::SState {
  struct SConnection {
    std::unique_ptr<CLocalConnection> connection;
    std::unique_ptr<IReadableWatch> watch;
    std::string pending;  // the start of a line still being sent
    bool ended = false;
  };

  IEventLoop* loop = nullptr;
  CLocalListener listener;
  std::unique_ptr<IReadableWatch> listenerWatch;
  std::vector<std::unique_ptr<SConnection>> connections;
  Handler handler;
  bool blocked = false;   // by the program
  bool handling = false;  // a handler runs
  std::deque<std::string> waiting;
  // Deferred calls hold this weakly, so none runs once the listener is gone.
  std::shared_ptr<SState*> self;

  void Defer(void (SState::*step)()) {
    std::weak_ptr<SState*> alive = self;
    loop->Defer([alive, step] {
      if (auto state = alive.lock()) ((*state)->*step)();
    });
  }

  void AcceptWaiting() {
    while (auto accepted = listener.Accept()) {
      if (connections.size() >= kConnectionLimit) continue;  // dropped: closed at once
      auto entry = std::make_unique<SConnection>();
      SConnection* connection = entry.get();
      entry->connection = std::move(accepted);
      entry->watch =
          loop->WatchReadable(entry->connection->Descriptor(), [this, connection] { Read(*connection); });
      connections.push_back(std::move(entry));
      Read(*connection);
    }
  }

  // Takes the whole lines that have arrived; a connection that ended, or
  // sent a line too long to be a message, is let go on the next turn.
  void Read(SConnection& connection) {
    if (connection.ended) return;
    CLocalConnection::ERead state;
    bool tooLong = false;
    do {
      state = connection.connection->Read(connection.pending, kMessageLineLimit + 1);
      size_t start = 0;
      for (size_t end; (end = connection.pending.find('\n', start)) != std::string::npos; start = end + 1)
        waiting.push_back(connection.pending.substr(start, end - start));
      connection.pending.erase(0, start);
      tooLong = connection.pending.size() > kMessageLineLimit;
    } while (state == CLocalConnection::ERead::Full && !tooLong);
    if (!waiting.empty()) Defer(&SState::DeliverWaiting);
    if (state == CLocalConnection::ERead::Drained && !tooLong) return;
    connection.ended = true;
    Defer(&SState::DropEnded);
  }

  void DropEnded() {
    std::erase_if(connections, [](const std::unique_ptr<SConnection>& entry) { return entry->ended; });
  }

  // Handlers run from the event loop itself, never inside a descriptor's
  // own notification, and one at a time: what arrives while one runs waits
  // its turn.
  void DeliverWaiting() {
    if (handling) return;
    while (!blocked && !waiting.empty()) {
      const std::string line = std::move(waiting.front());
      waiting.pop_front();
      handling = true;
      if (handler) handler(line);
      handling = false;
    }
  }
};

CMessageLineListener::CMessageLineListener() : m_state(std::make_unique<SState>()) {
  m_state->self = std::make_shared<SState*>(m_state.get());
}

CMessageLineListener::~CMessageLineListener() {
  m_state->self.reset();
  m_state->connections.clear();
  m_state->listenerWatch.reset();
  m_state->listener.Close();
}

bool CMessageLineListener::Listen(const std::string& name, Handler handler) {
  SState& state = *m_state;
  state.loop = ActiveEventLoop();
  state.handler = std::move(handler);
  if (!state.loop || !state.listener.Listen(WindowMessageEndpoint(name))) return false;
  state.listenerWatch =
      state.loop->WatchReadable(state.listener.Descriptor(), [&state] { state.AcceptWaiting(); });
  return true;
}

void CMessageLineListener::SetBlocked(bool blocked) {
  m_state->blocked = blocked;
  if (!blocked && m_state->loop && !m_state->waiting.empty()) m_state->Defer(&SState::DeliverWaiting);
}

}  // namespace os
