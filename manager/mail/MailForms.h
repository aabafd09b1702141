#pragma once
// The two mail forms of the manager's Settings page, "Tell a friend" and
// "Send your comments", as plain logic: what the user typed goes in, the
// message box to show comes out. The window clears its fields after a mail
// that was sent.
#include <string>

#include "manager/mail/SmtpClient.h"

// Where the mails go; the vendor's values are the defaults (the manager reads
// the user's settings over them).
struct SMailSettings {
  std::string host = "mail.corvane.com";
  int port = 25;
  std::string commentsAddress = "comments@corvane.com";
  std::string downloadPage = "www.corvane.com/tavrin/download.html";
};

struct SMailBox {
  bool sent = false;    // the fields of the form are to be cleared
  std::string caption;  // "Corvane Mail System" or "Error"
  std::string text;
};

// "Tell a friend": from 1035, to 1037, text 1031.
SMailBox SendRecommendation(const SMailSettings& settings, const std::string& from, const std::string& to,
                            const std::string& text, const os::WaitCallback& wait = {},
                            SSmtpTimeouts timeouts = {});
// "Send your comments": from 1038, text 1032, to the comments address.
SMailBox SendComments(const SMailSettings& settings, const std::string& from, const std::string& text,
                      const os::WaitCallback& wait = {}, SSmtpTimeouts timeouts = {});

// A text box's content as a mail body: at most 255 characters, every line end
// (LF, CR LF or a lone CR) written as CR LF.
std::string MailBodyText(const std::string& typed);
