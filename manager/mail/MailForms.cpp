/*
 * Turns what the user typed in a form into a CMailItem, sends it over one SMTP connection and
 * returns the message box to show. Both forms fill in sender, recipients, subject and body, then
 * share Send, which connects, transmits and disconnects in that order and stops at the first
 * failure.
 */
#include "manager/mail/MailForms.h"

namespace {

constexpr size_t kTextBoxCharacters = 255;

SMailBox Send(const SMailSettings& settings, CMailItem& mail, const os::WaitCallback& wait,
              SSmtpTimeouts timeouts) {
  // Checked before anything is said to the server.
  if (!HasSafeHeaderFields(mail)) return {false, "Error", kUnsafeHeaderFieldError};
  CSmtpClient client(settings.host, settings.port, timeouts, wait);
  // The chain short-circuits, so LastError still holds the text of the step that failed. It is
  // copied into the result before the client's destructor says QUIT on a connection still open.
  if (!client.Connect() || !client.Transmit(mail) || !client.Disconnect())
    return {false, "Error", client.LastError()};
  return {true, "Corvane Mail System", "Your message was successfully sent."};
}

}  // namespace

std::string MailBodyText(const std::string& typed) {
  std::string body;
  size_t characters = 0;
  for (size_t i = 0; i < typed.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(typed[i]);
    // A UTF-8 continuation byte belongs to the character before it.
    if ((c & 0xC0) != 0x80 && ++characters > kTextBoxCharacters) break;
    if (c == '\r') {
      body += "\r\n";
      // The LF of a pair is skipped before it is counted, so a CR LF uses up one of the 255
      // characters, not two.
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
