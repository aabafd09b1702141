// Window messages over a local socket of the session.
#include "os/WindowMessages.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <vector>

#include "os/Environment.h"

namespace os {

namespace {
constexpr int kConnectMilliseconds = 1000;
}

// Sender and listener both derive the socket's path here, so they meet only when title and
// environment agree. With XDG_RUNTIME_DIR=/run/user/1000 the title "a/b" gives /run/user/1000/a_b;
// a relative folder is passed over.
std::string WindowMessageEndpoint(const std::string& title) {
  std::string folder = EnvironmentVariable("XDG_RUNTIME_DIR");
  if (folder.empty() || folder[0] != '/') {
    folder = EnvironmentVariable("XDG_CACHE_HOME");
    if (folder.empty() || folder[0] != '/') folder = HomeFolder() + "/.cache";
  }
  std::string name;
  for (char c : title) name += c == '/' ? '_' : c;
  return folder + "/" + name;
}

// Sends the number as one line of decimal text, the form Read expects. True means the bytes were
// written, not that a handler ran.
bool PostWindowMessage(const std::string& title, int message) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(WindowMessageEndpoint(title)));
  if (!socket.waitForConnected(kConnectMilliseconds)) return false;
  socket.write(QByteArray::number(message) + "\n");
  const bool written = socket.waitForBytesWritten(kConnectMilliseconds);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectMilliseconds);
  return written;
}

struct CWindowMessageListener::SState {
  QLocalServer server;
  Handler handler;
  bool blocked = false;
  std::vector<int> waiting;

  // Handlers run from the event loop itself, never inside the socket's own
  // signals, and one at a time: what arrives while one runs waits its turn.
  void Deliver(int message) {
    waiting.push_back(message);
    // The server is the timer's context object, so a call still pending when the state is
    // destroyed is dropped.
    QTimer::singleShot(0, &server, [this] { DeliverWaiting(); });
  }
  void DeliverWaiting() {
    // The flag also marks a running handler: if that handler spins a nested event loop, a timer
    // firing there finds it set and returns, and this loop takes the queue up afterwards.
    while (!blocked && !waiting.empty()) {
      const int message = waiting.front();
      waiting.erase(waiting.begin());
      blocked = true;
      if (handler) handler(message);
      blocked = false;
    }
  }
  void Read(QLocalSocket* socket) {
    // A line still lacking its newline stays buffered until more arrives; "42\n" delivers 42, and
    // a line that is no number is skipped.
    while (socket->canReadLine()) {
      bool ok = false;
      const int message = socket->readLine().trimmed().toInt(&ok);
      if (ok) Deliver(message);
    }
  }
};

CWindowMessageListener::CWindowMessageListener() : m_state(std::make_unique<SState>()) {}

CWindowMessageListener::~CWindowMessageListener() {
  m_state->server.close();
}

bool CWindowMessageListener::Listen(const std::string& title, Handler handler) {
  const QString endpoint = QString::fromStdString(WindowMessageEndpoint(title));
  m_state->handler = std::move(handler);
  // Someone answers there: another copy runs. Nobody: a copy that ended
  // without cleaning up left the endpoint behind, which is replaced.
  QLocalSocket probe;
  probe.connectToServer(endpoint);
  if (probe.waitForConnected(kConnectMilliseconds)) return false;
  QLocalServer::removeServer(endpoint);
  // Has to precede listen, which applies the option when it creates the socket.
  m_state->server.setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_state->server.listen(endpoint)) return false;
  SState* state = m_state.get();
  QObject::connect(&state->server, &QLocalServer::newConnection, &state->server, [state] {
    while (QLocalSocket* socket = state->server.nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [state, socket] { state->Read(socket); });
      QObject::connect(socket, &QLocalSocket::disconnected, socket, [state, socket] {
        // Takes the lines left when the sender hangs up; deletion is deferred because the socket
        // is still emitting this signal.
        state->Read(socket);
        socket->deleteLater();
      });
      // Bytes that came before readyRead was connected might raise no further signal, so they are
      // read now.
      state->Read(socket);
    }
  });
  return true;
}

// Messages arriving while blocked stay queued in order; unblocking schedules their delivery from
// the event loop, not inside this call.
void CWindowMessageListener::SetBlocked(bool blocked) {
  m_state->blocked = blocked;
  if (blocked) return;
  SState* state = m_state.get();
  QTimer::singleShot(0, &state->server, [state] { state->DeliverWaiting(); });
}

}  // namespace os
