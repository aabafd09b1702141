#pragma once
// Stream connections between the processes of one user's session at a path of
// the file system. Nothing blocks on the listening side: an event loop watches
// the descriptors (os/EventLoop.h) and the listener takes what is ready.
#include <memory>
#include <string>

namespace os {

// One accepted connection.
class CLocalConnection {
 public:
  explicit CLocalConnection(int descriptor) : m_descriptor(descriptor) {}
  ~CLocalConnection();
  CLocalConnection(const CLocalConnection&) = delete;
  CLocalConnection& operator=(const CLocalConnection&) = delete;

  int Descriptor() const { return m_descriptor; }
  enum class ERead {
    Drained,  // everything that had arrived is taken; more may come
    Full,     // `text` has reached the limit; more may be waiting
    Closed,   // the peer has closed, or the connection failed
  };
  // Appends the bytes that have arrived to `text` until it holds `limit` of them.
  ERead Read(std::string& text, size_t limit);

 private:
  int m_descriptor;
};

class CLocalListener {
 public:
  CLocalListener() = default;
  ~CLocalListener() { Close(); }
  CLocalListener(const CLocalListener&) = delete;
  CLocalListener& operator=(const CLocalListener&) = delete;

  // Listens at the path, which only this user may connect to. False when
  // another process listens there already, or the endpoint cannot be made.
  // An endpoint left behind by a process that ended is replaced. Two
  // processes that start together never both listen.
  bool Listen(const std::string& path);
  // The listening descriptor; -1 when not listening.
  int Descriptor() const { return m_descriptor; }
  // The next connection that waits; none when no one waits.
  std::unique_ptr<CLocalConnection> Accept();
  // Stops listening and removes the endpoint, unless another listener has
  // taken its place since.
  void Close();

 private:
  int m_descriptor = -1;
  std::string m_path;
  unsigned long long m_inode = 0;
};

// Connects to the listener at the path, sends the bytes and closes; false
// when nobody listens there or they could not be sent within timeoutMs.
bool SendLocal(const std::string& path, const std::string& bytes, int timeoutMs);

}  // namespace os
