#pragma once
// A small SMTP client for the manager's mail forms: one connection, HELO, any
// number of mail transactions, QUIT. Every failure leaves a text for the user
// in LastError and a false result. Waits are bounded; while one lasts the
// wait callback runs every few tens of milliseconds (the window repaints).
#include <string>

#include "manager/mail/MailItem.h"
#include "manager/mail/SmtpReply.h"
#include "os/Socket.h"

struct SSmtpTimeouts {
  int connectMs = 5000;  // reaching the server
  int replyMs = 20000;   // each reply, and each send
};

class CSmtpClient {
 public:
  CSmtpClient(std::string host, int port, SSmtpTimeouts timeouts = {}, os::WaitCallback wait = {});
  virtual ~CSmtpClient();
  CSmtpClient(const CSmtpClient&) = delete;
  CSmtpClient& operator=(const CSmtpClient&) = delete;

  // Builds the mail's header block (Date, From, To, Subject, X-Mailer, and the
  // MIME lines for text that is not plain ASCII) and ends its body with a
  // line end. False with "No Recipients", or when a header field holds a
  // control character (a line break there would add header lines or commands).
  virtual bool PrepareHeader(CMailItem& mail);

  bool Connect();
  bool Transmit(CMailItem& mail);
  bool Disconnect();
  std::string LastError() const { return lastError_; }
  bool IsConnected() const { return connected_; }

 private:
  enum EReply { kOk = 0, kReady = 1, kData = 2, kBye = 3 };
  bool CheckReply(EReply expected);
  bool Send(const std::string& text);
  void Close();

  std::string lastError_ = "OK";
  bool connected_ = false;
  int port_;
  std::string mailerName_ = "Corvane Mail";
  std::string host_;
  SSmtpTimeouts timeouts_;
  os::WaitCallback wait_;
  os::CStreamSocket socket_;
  CSmtpReplyReader replies_;
};

// "\r\n"-separated text made safe for the DATA phase: every line that begins
// with '.' gets one more in front, so no line of the text can end the mail and
// receivers, which drop the first dot of such lines, deliver it as written.
std::string DotStuffed(const std::string& body);

// The Date header's value for a moment of the wall clock in the local zone:
// "Fri, 18 Dec 2026 19:02:41 +0100".
std::string MailDate(long long seconds);

// True when the sender, every recipient's address and name and the subject
// are free of ASCII control characters (CR, LF, NUL ...): a line break there
// would add header lines or SMTP commands of the sender's choosing.
bool HasSafeHeaderFields(const CMailItem& mail);
extern const char* const kUnsafeHeaderFieldError;
