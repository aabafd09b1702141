/*
 * Sends mails over one SMTP connection and turns each failure into a text in lastError_. Connect
 * reads the greeting and says HELO, Transmit prepares the mail and runs MAIL, RCPT and DATA, and
 * Disconnect says QUIT. After each command, and after the dot that ends a mail, CheckReply takes
 * exactly one reply through replies_, which keeps surplus bytes for the next call; skipping a
 * check would pair later commands with the wrong replies. The body is encoded first and
 * dot-stuffed last, as it goes out.
 */
#include "manager/mail/SmtpClient.h"

#include <cstdio>

#include "os/Clock.h"

namespace {

struct SReplyRow {
  int code;
  const char* text;
};
// Indexed by CSmtpClient::EReply, so the rows must stay in the order kOk, kReady, kData, kBye. The
// text is shown when another code arrives.
constexpr SReplyRow kReplies[] = {
    {250, "SMTP server error"},
    {220, "SMTP server not available"},
    {354, "SMTP server not ready for data"},
    {221, "SMTP server didn't terminate session"},
};

bool IsAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// Quoted-printable body for text that is not plain ASCII: every line stays a
// line, bytes outside printable ASCII (and '=') become =XX, long lines are
// broken with soft line breaks. Works through servers that take 7-bit only.
std::string QuotedPrintable(const std::string& body) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  size_t column = 0;
  auto put = [&](const std::string& piece) {
    // 75 leaves room for the '=' of a soft break within a 76-character line. A piece is never
    // split: at column 73 an "=C3" would reach 76, so the break comes first.
    if (column + piece.size() > 75) {
      out += "=\r\n";
      column = 0;
    }
    out += piece;
    column += piece.size();
  };
  for (size_t i = 0; i < body.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(body[i]);
    if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
      // A blank before a line end would be lost in transit.
      if (!out.empty() && (out.back() == ' ' || out.back() == '\t')) {
        const char last = out.back();
        out.pop_back();
        // The blank leaves the line before its three-character form goes in, so the column must
        // drop with it. put may then still insert a soft break.
        --column;
        put(std::string("=") + kHex[last >> 4] + kHex[last & 15]);
      }
      out += "\r\n";
      column = 0;
      ++i;
    } else if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') {
      put(std::string(1, static_cast<char>(c)));
    } else {
      put(std::string("=") + kHex[c >> 4] + kHex[c & 15]);
    }
  }
  return out;
}

// A display name for a header: as typed when it is ASCII, else as an RFC 2047
// encoded word in base 64.
std::string HeaderName(const std::string& name) {
  if (IsAscii(name)) return name;
  static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "=?UTF-8?B?";
  for (size_t i = 0; i < name.size(); i += 3) {
    // Three bytes form a 24-bit value, read as four 6-bit indexes. Missing bytes count as zero and
    // show as '=': a 4-byte name gives 8 characters, the last two "==".
    unsigned value = static_cast<unsigned char>(name[i]) << 16;
    if (i + 1 < name.size()) value |= static_cast<unsigned char>(name[i + 1]) << 8;
    if (i + 2 < name.size()) value |= static_cast<unsigned char>(name[i + 2]);
    out += kBase64[(value >> 18) & 63];
    out += kBase64[(value >> 12) & 63];
    out += i + 1 < name.size() ? kBase64[(value >> 6) & 63] : '=';
    out += i + 2 < name.size() ? kBase64[value & 63] : '=';
  }
  return out + "?=";
}

}  // namespace

std::string DotStuffed(const std::string& body) {
  std::string out;
  out.reserve(body.size() + 8);
  bool lineStart = true;
  for (size_t i = 0; i < body.size(); ++i) {
    if (lineStart && body[i] == '.') out += '.';
    out += body[i];
    // Only a CR LF starts a new line, a lone LF does not. ".a\r\n.b" becomes "..a\r\n..b".
    lineStart = body[i] == '\n' && i > 0 && body[i - 1] == '\r';
  }
  return out;
}

std::string MailDate(long long seconds) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int offset = 0;
  const os::SLocalTime local = os::LocalTimeOf(seconds, offset);
  // Both values index the name tables below, so a time outside their ranges gives an empty date.
  if (local.dayOfWeek < 0 || local.dayOfWeek > 6 || local.month < 1 || local.month > 12) return {};
  // The offset is in minutes; its sign is printed separately so that division works on a positive
  // number. -210 becomes "-0330".
  const int zone = offset < 0 ? -offset : offset;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02d%02d", kDays[local.dayOfWeek],
                local.day, kMonths[local.month - 1], local.year, local.hour, local.minute, local.second,
                offset < 0 ? '-' : '+', zone / 60, zone % 60);
  return text;
}

const char* const kUnsafeHeaderFieldError =
    "An e-mail address, a name or the subject holds a line break or another control character.";

bool HasSafeHeaderFields(const CMailItem& mail) {
  auto safe = [](const std::string& text) {
    for (unsigned char c : text)
      if (c < 0x20 || c == 0x7f) return false;
    return true;
  };
  if (!safe(mail.From()) || !safe(mail.Subject())) return false;
  for (const SMailRecipient& recipient : mail.Recipients())
    if (!safe(recipient.address) || !safe(recipient.name)) return false;
  return true;
}

CSmtpClient::CSmtpClient(std::string host, int port, SSmtpTimeouts timeouts, os::WaitCallback wait)
    : port_(port), host_(std::move(host)), timeouts_(timeouts), wait_(std::move(wait)) {}

// Says QUIT when the owner did not, which can wait for the server up to the reply timeout.
CSmtpClient::~CSmtpClient() {
  if (connected_) Disconnect();
}

// Bytes left from this connection are dropped too, or the next Connect would take them for the new
// server's greeting.
void CSmtpClient::Close() {
  socket_.Close();
  replies_.Clear();
  connected_ = false;
}

bool CSmtpClient::Send(const std::string& text) {
  if (socket_.SendAll(text, timeouts_.replyMs, wait_)) return true;
  lastError_ = "Socket Error";
  return false;
}

bool CSmtpClient::CheckReply(EReply expected) {
  int code = 0;
  // An earlier read may already have brought this reply; waiting on the socket first could then
  // time out for nothing.
  CSmtpReplyReader::EState state = replies_.Take(code);
  char buffer[1024];
  while (state == CSmtpReplyReader::EState::NeedMore) {
    size_t received = 0;
    if (socket_.Receive(buffer, sizeof buffer, received, timeouts_.replyMs, wait_) !=
        os::CStreamSocket::EReceive::Data) {
      lastError_ = "Socket Error";
      return false;
    }
    state = replies_.Add(buffer, received, code);
  }
  if (state == CSmtpReplyReader::EState::Garbage) {
    lastError_ = "Socket Error";
    return false;
  }
  if (code == kReplies[expected].code) return true;
  char text[256];
  // A refusal shows the server's code with the text of the expected step: 550 where 250 was due
  // gives "550:SMTP server error".
  std::snprintf(text, sizeof text, "%d:%s", code, kReplies[expected].text);
  lastError_ = text;
  return false;
}

bool CSmtpClient::Connect() {
  if (connected_) return true;
  if (!socket_.Connect(host_, port_, timeouts_.connectMs, wait_)) {
    lastError_ = "Unable to connect to server";
    Close();
    return false;
  }
  if (!CheckReply(kReady)) {
    // Replaces the text CheckReply left, so a silent server and a wrong greeting look the same to
    // the user.
    lastError_ = "Server didn't respond.";
    Close();
    return false;
  }
  std::string hostName = os::LocalHostName();
  if (hostName.size() > 79) hostName.resize(79);
  if (!Send("HELO " + hostName + "\r\n") || !CheckReply(kOk)) {
    Close();
    return false;
  }
  // Set only after HELO is accepted. The failure paths above call Close directly, so no QUIT goes
  // to a server that never opened the session.
  connected_ = true;
  return true;
}

bool CSmtpClient::PrepareHeader(CMailItem& mail) {
  if (mail.Recipients().empty()) {
    lastError_ = "No Recipients";
    return false;
  }
  // Checked here as well as in the forms, because Transmit can be called with a mail from
  // elsewhere and these fields go unescaped into headers and commands.
  if (!HasSafeHeaderFields(mail)) {
    lastError_ = kUnsafeHeaderFieldError;
    return false;
  }
  std::string to;
  for (const SMailRecipient& recipient : mail.Recipients()) {
    if (!to.empty()) to += ',';
    to += HeaderName(recipient.name) + "<" + recipient.address + ">";
  }
  mail.SetTime(os::WallClockSeconds());
  std::string header = "Date: " + MailDate(mail.Time()) + "\r\nFrom: " + mail.From() + "\r\nTo: " + to +
                       "\r\nSubject: " + mail.Subject() + "\r\nX-Mailer: <" + mailerName_ + ">\r\n";
  std::string body = mail.Body();
  // The final CR LF is added before encoding, so QuotedPrintable also protects a blank at the end
  // of the last line, and the closing dot gets a line of its own.
  if (body.size() < 2 || body.compare(body.size() - 2, 2, "\r\n") != 0) body += "\r\n";
  if (!IsAscii(body)) {
    header +=
        "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: "
        "quoted-printable\r\n";
    body = QuotedPrintable(body);
  }
  // The extra CR LF is the blank line that separates headers from body.
  mail.SetHeader(header + "\r\n");
  mail.SetBody(body);
  return true;
}

bool CSmtpClient::Transmit(CMailItem& mail) {
  if (!connected_) {
    lastError_ = "Must be connected";
    return false;
  }
  // Comes before MAIL, so a mail that cannot be prepared leaves the session untouched. It rewrites
  // the caller's mail: header, time and body.
  if (!PrepareHeader(mail)) return false;
  if (!Send("MAIL From: <" + mail.From() + ">\r\n") || !CheckReply(kOk)) return false;
  for (const SMailRecipient& recipient : mail.Recipients()) {
    // A refused recipient does not end the transaction; the DATA step decides.
    if (!Send("RCPT TO: <" + recipient.address + ">\r\n")) return false;
    // "Socket Error" is how CheckReply marks a lost connection or garbage, as opposed to a
    // refusal. The comparison depends on that exact text.
    if (!CheckReply(kOk) && lastError_ == "Socket Error") return false;
  }
  if (!Send("DATA\r\n") || !CheckReply(kData)) return false;
  // The body ends with a line end, so the dot line follows it directly: the
  // text arrives with no blank line added at its end.
  if (!Send(mail.Header()) || !Send(DotStuffed(mail.Body())) || !Send(".\r\n")) return false;
  // The server accepts or rejects the mail itself only here, after the dot line.
  return CheckReply(kOk);
}

bool CSmtpClient::Disconnect() {
  if (!connected_) return true;
  // The socket is closed whatever the server answers, so a false result still leaves the client
  // disconnected and ready for another Connect.
  const bool ok = Send("QUIT\r\n") && CheckReply(kBye);
  Close();
  return ok;
}
