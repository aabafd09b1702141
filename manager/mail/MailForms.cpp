#include "manager/mail/MailForms.h"

#include <cstdlib>

#include "os/Environment.h"

namespace {

constexpr size_t kTextBoxCharacters = 255;

SMailBox Send(const SMailSettings& settings, CMailItem& mail, const os::WaitCallback& wait,
              SSmtpTimeouts timeouts) {
  // Checked before anything is said to the server.
  if (!HasSafeHeaderFields(mail)) return {false, "Error", kUnsafeHeaderFieldError};
  CSmtpClient client(settings.host, settings.port, timeouts, wait);
  if (!client.Connect() || !client.Transmit(mail) || !client.Disconnect())
    return {false, "Error", client.LastError()};
  return {true, "Corvane Mail System", "Your message was successfully sent."};
}

}  // namespace

bool ParseServerAddress(const std::string& text, std::string& host, int& port) {
  std::string name = text;
  std::string number;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos) return false;
    name = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return false;
      number = text.substr(close + 2);
    }
  } else if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
    name = text.substr(0, colon);
    number = text.substr(colon + 1);
  }
  int value = 25;
  if (!number.empty()) {
    char* end = nullptr;
    const long parsed = std::strtol(number.c_str(), &end, 10);
    if (*end != '\0' || parsed < 1 || parsed > 65535) return false;
    value = static_cast<int>(parsed);
  }
  if (name.empty() || name.find_first_of(" \t\r\n") != std::string::npos) return false;
  host = name;
  port = value;
  return true;
}

SMailSettings MailSettings() {
  SMailSettings settings;
  const std::string server = os::EnvironmentVariable("TAVRIN_MAIL_SERVER");
  if (!server.empty()) ParseServerAddress(server, settings.host, settings.port);
  return settings;
}

std::string MailBodyText(const std::string& typed) {
  std::string body;
  size_t characters = 0;
  for (size_t i = 0; i < typed.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(typed[i]);
    // A UTF-8 continuation byte belongs to the character before it.
    if ((c & 0xC0) != 0x80 && ++characters > kTextBoxCharacters) break;
    if (c == '\r') {
      body += "\r\n";
      if (i + 1 < typed.size() && typed[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      body += "\r\n";
    } else {
      body += static_cast<char>(c);
    }
  }
  return body;
}

SMailBox SendRecommendation(const SMailSettings& settings, const std::string& from, const std::string& to,
                            const std::string& text, const os::WaitCallback& wait, SSmtpTimeouts timeouts) {
  CMailItem mail;
  mail.SetFrom(from);
  mail.AddRecipients(to);
  mail.SetSubject("Learn about Corvane Tavrin");
  mail.SetBody(MailBodyText(text) + "\r\n\r\nYou can download Corvane Tavrin " + settings.downloadPage + ".");
  return Send(settings, mail, wait, timeouts);
}

SMailBox SendComments(const SMailSettings& settings, const std::string& from, const std::string& text,
                      const os::WaitCallback& wait, SSmtpTimeouts timeouts) {
  CMailItem mail;
  mail.SetFrom(from);
  mail.AddRecipients(settings.commentsAddress);
  mail.SetSubject("Tavrin User Comment");
  mail.SetBody(MailBodyText(text));
  return Send(settings, mail, wait, timeouts);
}
