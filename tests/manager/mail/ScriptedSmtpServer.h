#pragma once
// A one-connection SMTP peer on 127.0.0.1 that answers from a script, for the
// cases a real server will not produce: refusals at chosen steps, replies cut
// into several packets, silence, a connection closed in the middle of a mail.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CScriptedSmtpServer {
 public:
  // Replies by the command's first word ("HELO", "MAIL", "RCPT", "DATA", "."
  // for the end of the mail text, "QUIT"); '|' in a reply splits it into
  // packets sent 80 ms apart. A reply "CLOSE" closes the connection instead,
  // "SILENT" answers nothing. Commands without an entry get "250 OK", DATA
  // "354" and QUIT "221".
  std::string greeting = "220 scripted ready\r\n";
  std::map<std::string, std::string> replies;

  CScriptedSmtpServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 4);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~CScriptedSmtpServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }

  void Start() {
    thread_ = std::thread([this] { Serve(); });
  }
  int Port() const { return port_; }

  // The command lines received, without their line ends, and the mail text.
  std::vector<std::string> Commands() {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  bool Connected() const { return connected_; }

 private:
  bool WaitReadable(int fd) {
    while (!stop_) {
      pollfd entry{fd, POLLIN, 0};
      if (poll(&entry, 1, 20) > 0) return true;
    }
    return false;
  }

  void SendReply(int fd, const std::string& reply) {
    size_t start = 0;
    for (;;) {
      const size_t bar = reply.find('|', start);
      const std::string packet =
          reply.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
      if (bar == std::string::npos) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
      start = bar + 1;
    }
  }

  std::string ReplyFor(const std::string& key) const {
    auto found = replies.find(key);
    if (found != replies.end()) return found->second;
    if (key == "DATA") return "354 go ahead\r\n";
    return key == "QUIT" ? "221 bye\r\n" : "250 OK\r\n";
  }

  // True when the connection goes on.
  bool Answer(int fd, const std::string& key) {
    const std::string reply = ReplyFor(key);
    if (reply == "CLOSE") return false;
    if (reply != "SILENT") SendReply(fd, reply);
    return key != "QUIT";
  }

  void Serve() {
    if (!WaitReadable(listener_)) return;
    const int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    connected_ = true;
    if (greeting != "SILENT") SendReply(fd, greeting);
    std::string pending;
    bool inData = false;
    char buffer[4096];
    while (WaitReadable(fd)) {
      const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      pending.append(buffer, static_cast<size_t>(got));
      bool open = true;
      for (size_t end; open && (end = pending.find("\r\n")) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 2);
        {
          std::lock_guard<std::mutex> lock(mutex_);
          commands_.push_back(line);
        }
        if (inData) {
          if (line == ".") {
            inData = false;
            open = Answer(fd, ".");
          }
          continue;
        }
        const std::string word = line.substr(0, line.find(' '));
        open = Answer(fd, word);
        if (word == "DATA" && open) inData = ReplyFor("DATA").rfind("354", 0) == 0;
      }
      if (!open) break;
    }
    close(fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> connected_{false};
  std::mutex mutex_;
  std::vector<std::string> commands_;
};
