// The text rules of the mail sender, without a network: recipients, the dot
// rule of the DATA phase, text box contents, replies read whole, dates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "manager/mail/MailForms.h"
#include "manager/mail/SmtpClient.h"

namespace {

// The text is cut at each ';'. What stands before '<' is the name and what follows it, up to '>',
// the address. Nothing is trimmed, so " b@y" keeps its blank, and an empty piece still counts as a
// recipient.
TEST(MailRecipients, PiecesBecomeAddressAndNamePairs) {
  struct SCase {
    const char* text;
    bool result;
    std::vector<SMailRecipient> expected;
  };
  const SCase cases[] = {
      {"Name <a@x>; b@y", true, {{"a@x", "Name "}, {" b@y", ""}}},
      {"", true, {{"", ""}}},
      {"a@x;;b@y", true, {{"a@x", ""}, {"", ""}, {"b@y", ""}}},
      {"<a@x>", true, {{"a@x", ""}}},
      {"Bob <b@x", true, {{"b@x", "Bob "}}},  // no '>': the address runs to the end
      {"a@x; >b< c", false, {{"a@x", ""}}},   // earlier pieces stay
      {"a@x>", true, {{"a@x>", ""}}},         // no '<': the piece is the address
  };
  for (const SCase& c : cases) {
    CMailItem mail;
    EXPECT_EQ(mail.AddRecipients(c.text), c.result) << c.text;
    // Stops the test on a wrong count, as the loop below indexes both lists. The list is compared
    // after a refusal too.
    ASSERT_EQ(mail.Recipients().size(), c.expected.size()) << c.text;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(mail.Recipients()[i].address, c.expected[i].address) << c.text;
      EXPECT_EQ(mail.Recipients()[i].name, c.expected[i].name) << c.text;
    }
  }
}

// A receiver ends the mail at a lone dot and takes one leading dot off other lines, so the sender
// adds one. Dots further inside a line, as in "a.b", stay as they are.
TEST(MailText, EveryLineBeginningWithADotGetsOneMore) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\r\n.\r\nb\r\n", "a\r\n..\r\nb\r\n"},
      {".\r\nb\r\n", "..\r\nb\r\n"},
      {".hidden\r\n..two\r\n", "..hidden\r\n...two\r\n"},
      {"a.b\r\n", "a.b\r\n"},
      {"x\r\n.\r\n.\r\n", "x\r\n..\r\n..\r\n"},
  };
  for (const auto& [body, sent] : cases) EXPECT_EQ(DotStuffed(body), sent) << body;
}

TEST(MailText, TextBoxesGiveCrLfLinesOfAtMost255Characters) {
  // A lone LF, a CR LF pair and a lone CR each become one CR LF; the pair must not turn into two
  // line ends.
  EXPECT_EQ(MailBodyText("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(MailBodyText(std::string(300, 'x')), std::string(255, 'x'));
  // Characters, not bytes: 255 two-byte letters stay whole.
  std::string umlauts;
  for (int i = 0; i < 260; ++i) umlauts += "\xC3\xA4";
  // 255 letters of two bytes make 510 of the 520 bytes given; a limit in bytes would cut the 128th
  // letter in half.
  EXPECT_EQ(MailBodyText(umlauts), umlauts.substr(0, 510));
}

// The result is the length of the first whole reply, or 0 while more must come. A '-' after the
// code announces another line, so the three lines of 11, 12 and 10 bytes count as one reply of 33.
// What follows a whole reply is not counted.
TEST(SmtpReplies, AReplyIsReadToTheEndOfItsLastLine) {
  struct SCase {
    const char* data;
    size_t length;
    int code;
  };
  const SCase cases[] = {
      {"220 ready\r\n", 11, 220},
      {"220 rea", 0, 0},
      {"250-first\r\n250-second\r\n250 last\r\n", 33, 250},
      {"250-first\r\n250-sec", 0, 0},
      {"250 one\r\n354 two\r\n", 9, 250},
      {"554\r\n", 5, 554},
      {"abc\r\n", 5, 0},
      {"25\n", 3, 25},
  };
  for (const SCase& c : cases) {
    int code = 0;
    EXPECT_EQ(FindSmtpReply(c.data, code), c.length) << c.data;
    if (c.length) {
      EXPECT_EQ(code, c.code) << c.data;
    }
  }
}

TEST(SmtpReplies, TheReaderJoinsPacketsKeepsWhatFollowsAndRefusesEndlessLines) {
  CSmtpReplyReader reader;
  int code = 0;
  // The first packet ends inside the code. The second completes the 250 reply and brings a 354
  // behind it, which Take then hands out without new data.
  EXPECT_EQ(reader.Add("25", 2, code), CSmtpReplyReader::EState::NeedMore);
  EXPECT_EQ(reader.Add("0-a\r\n250 b\r\n354 c\r\n", 20, code), CSmtpReplyReader::EState::Complete);
  EXPECT_EQ(code, 250);
  EXPECT_EQ(reader.Take(code), CSmtpReplyReader::EState::Complete);
  EXPECT_EQ(code, 354);
  EXPECT_EQ(reader.Take(code), CSmtpReplyReader::EState::NeedMore);
  // A line that outgrows the limit is given up as Garbage, so a peer that never ends its line
  // cannot keep the reader collecting.
  const std::string endless(CSmtpReplyReader::kMaxLine + 1, 'x');
  EXPECT_EQ(reader.Add(endless.data(), endless.size(), code), CSmtpReplyReader::EState::Garbage);
}

// TZ belongs to the whole process, so it is put back after each test, or later tests would run in
// the last zone set here.
class MailDateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    // Copied, because a later setenv may invalidate the pointer that getenv gave.
    saved_ = zone ? zone : "";
    // An unset TZ and an empty one mean different zones, so the text alone could not tell which to
    // restore.
    hadZone_ = zone != nullptr;
  }
  void TearDown() override {
    if (hadZone_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  static void Zone(const char* zone) {
    // In these zone strings the sign counts westward: "XST-5:30" lies east of UTC and prints as
    // +0530, "YST3" prints as -0300.
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  std::string saved_;
  bool hadZone_ = false;
};

TEST_F(MailDateTest, TheDateHasAFourDigitYearAndANumericZone) {
  // 2026-12-18 19:02:41 UTC
  const long long moment = 1797620561;
  Zone("UTC0");
  EXPECT_EQ(MailDate(moment), "Fri, 18 Dec 2026 19:02:41 +0000");
  Zone("XST-5:30");
  // 19:02:41 plus 5:30 passes midnight, so the weekday and the day must change along with the
  // hour.
  EXPECT_EQ(MailDate(moment), "Sat, 19 Dec 2026 00:32:41 +0530");
  Zone("YST3");
  EXPECT_EQ(MailDate(moment), "Fri, 18 Dec 2026 16:02:41 -0300");
}

TEST(MailHeader, HeaderFieldsAndTheMimeLinesForTextThatIsNotAscii) {
  CSmtpClient client("127.0.0.1", 25);
  CMailItem mail;
  mail.SetFrom("me@x");
  mail.AddRecipients("Ann <a@x>;b@y");
  mail.SetSubject("Hello");
  mail.SetBody("line");
  // Works without a connection. It fills in the header and also rewrites the body, which gains its
  // final line end here.
  ASSERT_TRUE(client.PrepareHeader(mail));
  const std::string& header = mail.Header();
  EXPECT_EQ(header.rfind("Date: ", 0), 0u);
  EXPECT_NE(
      header.find(
          "\r\nFrom: me@x\r\nTo: Ann <a@x>,<b@y>\r\nSubject: Hello\r\nX-Mailer: <Corvane Mail>\r\n\r\n"),
      std::string::npos);
  EXPECT_EQ(header.find("MIME"), std::string::npos);
  EXPECT_EQ(mail.Body(), "line\r\n");

  CMailItem letter;
  letter.SetFrom("me@x");
  letter.AddRecipients("J\xC3\xB6rg <j@x>");
  letter.SetBody(
      "Gr\xC3\xBC\xC3\x9F"
      "e =\r\n");
  ASSERT_TRUE(client.PrepareHeader(letter));
  EXPECT_NE(letter.Header().find("To: =?UTF-8?B?SsO2cmcg?=<j@x>\r\n"), std::string::npos);
  EXPECT_NE(letter.Header().find("Content-Type: text/plain; charset=UTF-8\r\n"), std::string::npos);
  // Each byte of a letter beyond ASCII becomes '=' and two hex digits. The '=' typed by the user
  // must be written as =3D, or a reader would take it for such a code.
  EXPECT_EQ(letter.Body(), "Gr=C3=BC=C3=9Fe =3D\r\n");
}

TEST(MailHeader, NoRecipientsOrALineBreakInAHeaderFieldIsRefused) {
  CSmtpClient client("127.0.0.1", 25);
  CMailItem none;
  none.SetFrom("me@x");
  EXPECT_FALSE(client.PrepareHeader(none));
  EXPECT_EQ(client.LastError(), "No Recipients");
  // Each row breaks one field: sender, address, name, subject. A line break there would begin a
  // header line or command of its own; the name row shows that a single LF is enough.
  const char* const fields[][3] = {
      {"me@x\r\nBcc: evil@x", "a@x", "s"},
      {"me@x", "<a@x\r\nRCPT TO:<evil@x>>", "s"},
      {"me@x", "Name\n<a@x>", "s"},
      {"me@x", "a@x", "Hi\r\n\r\nfake body"},
  };
  for (const auto& field : fields) {
    CMailItem mail;
    mail.SetFrom(field[0]);
    mail.AddRecipients(field[1]);
    mail.SetSubject(field[2]);
    EXPECT_FALSE(HasSafeHeaderFields(mail)) << field[0] << field[1] << field[2];
    EXPECT_FALSE(client.PrepareHeader(mail));
    EXPECT_EQ(client.LastError(), kUnsafeHeaderFieldError);
  }
}

}  // namespace
