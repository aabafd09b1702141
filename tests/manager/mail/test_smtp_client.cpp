// The client against a scripted peer: every failure of a mail transaction ends
// with its text, waits end in bounded time, and a failed transaction is still
// closed with QUIT.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "manager/mail/MailForms.h"
#include "manager/mail/SmtpClient.h"
#include "tests/manager/mail/ScriptedSmtpServer.h"

namespace {

// Waits short enough that the cases with a silent peer stay under the three seconds checked below.
constexpr SSmtpTimeouts kShort{2000, 400};

// The blank after ';' is deliberate input: it stays in the second address and shows up in the RCPT
// line.
CMailItem Mail(const char* to = "Ann <a@x>; b@y") {
  CMailItem mail;
  mail.SetFrom("me@x");
  mail.AddRecipients(to);
  mail.SetSubject("S");
  mail.SetBody("hello");
  return mail;
}

bool Has(const std::vector<std::string>& commands, const std::string& command) {
  return std::find(commands.begin(), commands.end(), command) != commands.end();
}

// One scripted conversation and the text that LastError must hold after it. Commands missing from
// the replies get the server's usual answers, so just the named step goes wrong.
struct SFailure {
  const char* name;
  const char* greeting;
  std::map<std::string, std::string> replies;
  const char* error;
};

TEST(SmtpClient, EachRefusedStepEndsWithItsText) {
  const SFailure cases[] = {
      {"greeting 554", "554 go away\r\n", {}, "Server didn't respond."},
      {"silent server", "SILENT", {}, "Server didn't respond."},
      {"HELO 550", "220 hi\r\n", {{"HELO", "550 no\r\n"}}, "550:SMTP server error"},
      {"sender refused", "220 hi\r\n", {{"MAIL", "553 no\r\n"}}, "553:SMTP server error"},
      {"DATA refused",
       "220 hi\r\n",
       {{"DATA", "554 no valid recipients\r\n"}},
       "554:SMTP server not ready for data"},
      {"mail refused", "220 hi\r\n", {{".", "552 too big\r\n"}}, "552:SMTP server error"},
      {"closed mid-mail", "220 hi\r\n", {{"DATA", "CLOSE"}}, "Socket Error"},
      {"silent after DATA", "220 hi\r\n", {{".", "SILENT"}}, "Socket Error"},
      {"QUIT answered 500",
       "220 hi\r\n",
       {{"QUIT", "500 what\r\n"}},
       "500:SMTP server didn't terminate session"},
  };
  for (const SFailure& c : cases) {
    // A new server for each case, as one serves a single connection. Its script is filled in
    // before Start, because the serving thread reads it without a lock.
    CScriptedSmtpServer server;
    server.greeting = c.greeting;
    server.replies = c.replies;
    server.Start();
    CSmtpClient client("127.0.0.1", server.Port(), kShort);
    CMailItem mail = Mail();
    const auto start = std::chrono::steady_clock::now();
    // The chain stops at the first step that fails, so LastError still holds that step's text.
    // With QUIT answered 500, Connect and Transmit succeed and Disconnect alone fails.
    const bool sent = client.Connect() && client.Transmit(mail) && client.Disconnect();
    EXPECT_FALSE(sent) << c.name;
    EXPECT_EQ(client.LastError(), c.error) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.name;
  }
}

TEST(SmtpClient, ARefusedRecipientDoesNotStopTheMail) {
  CScriptedSmtpServer server;
  // This one entry answers both RCPT commands, so the mail goes on to DATA with no recipient
  // accepted.
  server.replies["RCPT"] = "550 unknown user\r\n";
  server.Start();
  {
    CSmtpClient client("127.0.0.1", server.Port(), kShort);
    CMailItem mail = Mail();
    ASSERT_TRUE(client.Connect());
    EXPECT_TRUE(client.Transmit(mail));
    // The refusal stays readable although Transmit returned true: a text in LastError does not by
    // itself mean that the mail failed.
    EXPECT_EQ(client.LastError(), "550:SMTP server error");
    EXPECT_TRUE(client.Disconnect());
  }
  const auto commands = server.Commands();
  EXPECT_TRUE(Has(commands, "RCPT TO: <a@x>"));
  EXPECT_TRUE(Has(commands, "RCPT TO: < b@y>"));
  EXPECT_TRUE(Has(commands, "DATA"));
}

TEST(SmtpClient, RepliesSplitIntoPacketsOrOverSeveralLinesAreReadWhole) {
  CScriptedSmtpServer server;
  // Each '|' is a pause of 80 ms between packets. The cut in "22|0 ready" falls inside the code of
  // the last line, so the client first sees a "22" that it must not judge yet.
  server.greeting = "220-scripted|.example ESMTP\r\n22|0 ready\r\n";
  server.replies["HELO"] = "250-hello\r\n250-|PIPELINING\r\n250 OK\r\n";
  server.replies["MAIL"] = "2|5|0 OK\r\n";
  // The cut between CR and LF: the reply is complete only once the LF has come.
  server.replies["."] = "250 queued as 1\r|\n";
  server.Start();
  int waits = 0;
  CSmtpClient client("127.0.0.1", server.Port(), kShort, [&] { ++waits; });
  CMailItem mail = Mail();
  EXPECT_TRUE(client.Connect() && client.Transmit(mail) && client.Disconnect()) << client.LastError();
  EXPECT_GT(waits, 0);  // the split replies were waited for through the callback
  const auto commands = server.Commands();
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front().rfind("HELO ", 0), 0u);
  EXPECT_EQ(commands.back(), "QUIT");
}

TEST(SmtpClient, AFailedTransactionIsClosedWithQuitWhenTheClientGoes) {
  CScriptedSmtpServer server;
  server.replies["DATA"] = "451 try later\r\n";
  server.Start();
  {
    // The inner block ends the client's life before the commands are read. Disconnect is not
    // called, so the QUIT has to come from its destructor, and it must have reached the server by
    // the time the block ends.
    CSmtpClient client("127.0.0.1", server.Port(), kShort);
    CMailItem mail = Mail();
    ASSERT_TRUE(client.Connect());
    EXPECT_FALSE(client.Transmit(mail));
  }
  EXPECT_EQ(server.Commands().back(), "QUIT");
}

TEST(SmtpClient, WithoutAConnectionNothingIsSent) {
  // Port 1 stands for a port where nobody listens. Transmit is tried before Connect to show that
  // it checks for a connection first.
  CSmtpClient client("127.0.0.1", 1, kShort);
  CMailItem mail = Mail();
  EXPECT_FALSE(client.Transmit(mail));
  EXPECT_EQ(client.LastError(), "Must be connected");
  EXPECT_FALSE(client.Connect());
  EXPECT_EQ(client.LastError(), "Unable to connect to server");
  // Without a connection there is nothing to close, and that counts as success.
  EXPECT_TRUE(client.Disconnect());
}

TEST(MailForms, ALineBreakInAnAddressOrNameReachesNoServer) {
  const char* const recipients[] = {"a@x\r\nRCPT TO:<evil@x>", "Eve\n<a@x>", "a@x\rDATA"};
  for (const char* to : recipients) {
    CScriptedSmtpServer server;
    // The server is listening and ready, so a missing connection means that the form refused the
    // fields before it tried to connect.
    server.Start();
    SMailSettings settings;
    settings.host = "127.0.0.1";
    settings.port = server.Port();
    const SMailBox box = SendRecommendation(settings, "me@x", to, "hi", {}, kShort);
    EXPECT_FALSE(box.sent);
    EXPECT_EQ(box.caption, "Error");
    // The bare error text, without a reply code in front, since no server has answered.
    EXPECT_EQ(box.text, kUnsafeHeaderFieldError);
    EXPECT_FALSE(server.Connected()) << to;
  }
  CScriptedSmtpServer server;
  server.Start();
  SMailSettings settings;
  settings.host = "127.0.0.1";
  settings.port = server.Port();
  // The comments form takes no recipient from the user, so here the line break sits in the
  // sender's address.
  EXPECT_FALSE(SendComments(settings, "me@x\r\nBcc: evil@x", "hi", {}, kShort).sent);
  EXPECT_FALSE(server.Connected());
}

}  // namespace
