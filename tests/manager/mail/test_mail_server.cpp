// Both forms against a real SMTP server (aiosmtpd, started here on a free
// port of 127.0.0.1): the mails arrive with their headers and envelope, and
// the text comes out of the recipient's mailbox exactly as it was typed.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <thread>

#include "manager/mail/MailForms.h"
#include "tests/support/TempDir.h"

#ifndef OV_SMTP_SINK
#error OV_SMTP_SINK names the test server script
#endif

namespace {

// One mail as the server stored it.
struct SArrived {
  std::string from;
  // The addresses the server took from the envelope, in the order given, not those of the To line
  // in the header.
  std::vector<std::string> to;
  std::string data;
};

// Collects six bits for each letter and gives out a byte as soon as eight are there. Characters
// outside the alphabet, such as the padding '=', are skipped, and leftover bits are dropped:
// "TWE=" brings 18 bits, which give 'M' and 'a' and leave two.
std::string DecodeBase64(const std::string& text) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    const size_t digit = kAlphabet.find(c);
    if (digit == std::string::npos) continue;
    // Bits already given out are not cleared: they move up and out of the unsigned value, and the
    // mask below keeps them out of the next byte.
    value = (value << 6) | static_cast<unsigned>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

// The value of "key": "..." or "key": [...] in the server's small JSON records.
std::string JsonField(const std::string& json, const std::string& key) {
  const size_t at = json.find("\"" + key + "\": ");
  if (at == std::string::npos) return {};
  // Four more than the key: its two quotes, the colon and the blank. For "to" found at 0, start is
  // 6, the opening bracket or quote.
  size_t start = at + key.size() + 4;
  const char open = json[start];
  // The first closing character ends the value, so a field must not hold that character itself;
  // base64 text never does.
  const size_t end = json.find(open == '[' ? ']' : '"', start + 1);
  return json.substr(start + 1, end - start - 1);
}

// Each test gets its own server process and mail folder. The server reports its port and process
// id through the pipe and leaves each mail as a .json file, which Arrived reads back.
class RealSmtpServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // With exec the server takes the place of the shell that popen starts, so pclose waits for the
    // server itself.
    const std::string command = "exec /usr/bin/python3 " OV_SMTP_SINK " '" + folder_.Str() + "'";
    pipe_ = popen(command.c_str(), "r");
    ASSERT_NE(pipe_, nullptr);
    int port = 0;
    // Blocks until the script has printed both numbers, so no test sends before the port is known.
    // A script that ends early gives fewer than two.
    ASSERT_EQ(std::fscanf(pipe_, "%d %d", &port, &pid_), 2) << "the test server did not start (aiosmtpd?)";
    settings_.host = "127.0.0.1";
    settings_.port = port;
    settings_.commentsAddress = "comments@vendor.test";
    settings_.downloadPage = "www.vendor.test/tavrin.html";
  }
  void TearDown() override {
    // The signal has to come before pclose, which waits for the process to end. The check for 0
    // matters after a failed start: kill with 0 would signal the test's own process group.
    if (pid_ > 0) kill(pid_, SIGTERM);
    if (pipe_) pclose(pipe_);
  }

  // The mails stored so far, oldest first.
  std::vector<SArrived> Arrived() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
      if (entry.path().extension() == ".json") names.push_back(entry.path().string());
    // A directory is listed in no certain order; the file names have to sort in the order of
    // arrival.
    std::sort(names.begin(), names.end());
    std::vector<SArrived> mails;
    for (const std::string& name : names) {
      const std::string json = ReadWholeFile(name);
      SArrived mail{JsonField(json, "from"), {}, DecodeBase64(JsonField(json, "data"))};
      const std::string list = JsonField(json, "to");
      // Goes from opening quote to opening quote. In "a@x", "b@y" the first is at 0 and its
      // closing one at 4, so the search from 5 finds the next at 7.
      for (size_t at = list.find('"'); at != std::string::npos;
           at = list.find('"', list.find('"', at + 1) + 1))
        mail.to.push_back(list.substr(at + 1, list.find('"', at + 1) - at - 1));
      mails.push_back(mail);
    }
    return mails;
  }

  static std::string BodyOf(const std::string& data) { return data.substr(data.find("\r\n\r\n") + 4); }

  CTempDir folder_;
  FILE* pipe_ = nullptr;
  int pid_ = 0;
  SMailSettings settings_;
};

TEST_F(RealSmtpServer, BothFormsArriveWithTheirHeadersAndEnvelope) {
  const SMailBox friendBox =
      SendRecommendation(settings_, "me@home.test", "Ann <ann@x.test>; bob@y.test", "Try it");
  EXPECT_TRUE(friendBox.sent) << friendBox.text;
  EXPECT_EQ(friendBox.caption, "Corvane Mail System");
  EXPECT_EQ(friendBox.text, "Your message was successfully sent.");
  const SMailBox commentBox = SendComments(settings_, "me@home.test", "Nice fire");
  EXPECT_TRUE(commentBox.sent) << commentBox.text;

  // The folder is read once, without waiting, so a mail must be stored by the time its form
  // returns.
  const auto mails = Arrived();
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[0].from, "me@home.test");
  // The envelope has the bare addresses, while the To line below keeps the name and the blank
  // typed after ';'.
  EXPECT_EQ(mails[0].to, (std::vector<std::string>{"ann@x.test", "bob@y.test"}));
  const std::string& header = mails[0].data;
  EXPECT_TRUE(std::regex_search(header, std::regex("^Date: [A-Z][a-z]{2}, \\d{2} [A-Z][a-z]{2} \\d{4} "
                                                   "\\d{2}:\\d{2}:\\d{2} [+-]\\d{4}\r\n")));
  EXPECT_NE(header.find("From: me@home.test\r\nTo: Ann <ann@x.test>,< bob@y.test>\r\n"
                        "Subject: Learn about Corvane Tavrin\r\nX-Mailer: <Corvane Mail>\r\n\r\n"),
            std::string::npos);
  EXPECT_EQ(BodyOf(mails[0].data),
            "Try it\r\n\r\nYou can download Corvane Tavrin www.vendor.test/tavrin.html.\r\n");
  EXPECT_EQ(mails[1].to, std::vector<std::string>{"comments@vendor.test"});
  EXPECT_NE(mails[1].data.find("Subject: Tavrin User Comment\r\n"), std::string::npos);
  EXPECT_EQ(BodyOf(mails[1].data), "Nice fire\r\n");
}

TEST_F(RealSmtpServer, TextsArriveExactlyAsTyped) {
  const char* const texts[] = {
      "one\n.\ntwo", ".\nfirst line was a dot", ".a\n..b\n...", "no final line end", "two line ends\n\n",
  };
  for (const char* text : texts) EXPECT_TRUE(SendComments(settings_, "me@x.test", text).sent) << text;
  const auto mails = Arrived();
  ASSERT_EQ(mails.size(), std::size(texts));
  for (size_t i = 0; i < mails.size(); ++i) {
    std::string typed = MailBodyText(texts[i]);
    // The dot that ends a mail must stand on a line of its own, so a text without a final line end
    // arrives with one added.
    if (typed.size() < 2 || typed.compare(typed.size() - 2, 2, "\r\n") != 0) typed += "\r\n";
    EXPECT_EQ(BodyOf(mails[i].data), typed) << texts[i];
  }
}

TEST_F(RealSmtpServer, TextThatIsNotAsciiIsDeclaredAndDecodesToWhatWasTyped) {
  // The literal is cut after \x9F because the 'e' that follows would be read as another hex digit.
  // The text also has a '=', a blank before a line end and a lone dot, which the encoding must
  // carry unchanged.
  const std::string typed =
      "Gr\xC3\xBC\xC3\x9F"
      "e aus K\xC3\xB6ln \xE2\x80\x94 = \xF0\x9F\x94\xA5 \n.\n";
  ASSERT_TRUE(SendComments(settings_, "me@x.test", typed).sent);
  const auto mails = Arrived();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].data.find("Content-Type: text/plain; charset=UTF-8\r\n"), std::string::npos);
  // Decode the quoted-printable body the way a mail reader does.
  const std::string body = BodyOf(mails[0].data);
  std::string decoded;
  for (size_t i = 0; i < body.size(); ++i) {
    // A '=' right before a line end is a soft break that only keeps lines short: all three
    // characters vanish, two here and one by the loop's own step.
    if (body[i] == '=' && body.compare(i + 1, 2, "\r\n") == 0) {
      i += 2;
    } else if (body[i] == '=' && i + 2 < body.size()) {
      decoded += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += body[i];
    }
  }
  EXPECT_EQ(decoded, MailBodyText(typed));
}

TEST_F(RealSmtpServer, AnEmptyRecipientListIsTheServersRefusal) {
  // An empty text still makes one recipient with an empty address, so the client's own "No
  // Recipients" check does not stop it and the server has to refuse.
  const SMailBox box = SendRecommendation(settings_, "me@x.test", "", "hello");
  EXPECT_FALSE(box.sent);
  EXPECT_EQ(box.caption, "Error");
  // Compared from the colon on, as the reply code before it is the server's choice.
  EXPECT_EQ(box.text.substr(box.text.find(':')), ":SMTP server not ready for data");
  EXPECT_TRUE(Arrived().empty());
}

}  // namespace
