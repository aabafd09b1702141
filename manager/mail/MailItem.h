#pragma once
// One plain-text mail of the manager's two mail forms: the sender, the
// recipients in the order given, the subject and the text; the header block is
// built by the client when the mail is sent.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SMailRecipient {
  std::string address;
  std::string name;
};

class CMailItem {
 public:
  // Adds the recipients of a text such as "Name <a@x>; b@y": pieces split at
  // every ';' (nothing trimmed; an empty piece is a recipient with an empty
  // address); in a piece with '<' the name is the text before it and the
  // address the text up to the following '>', or to the end of the piece when
  // it has none. False, with the earlier pieces kept, when a '>' comes before
  // the first '<'.
  bool AddRecipients(const std::string& text);

  void SetFrom(std::string from) { from_ = std::move(from); }
  void SetSubject(std::string subject) { subject_ = std::move(subject); }
  void SetBody(std::string body) { body_ = std::move(body); }

  const std::string& From() const { return from_; }
  const std::string& Subject() const { return subject_; }
  const std::string& Body() const { return body_; }
  const std::vector<SMailRecipient>& Recipients() const { return recipients_; }

  // Set by the client when it prepares the mail for sending.
  const std::string& Header() const { return header_; }
  void SetHeader(std::string header) { header_ = std::move(header); }
  int64_t Time() const { return time_; }
  void SetTime(int64_t time) { time_ = time; }

 private:
  std::string from_;
  std::string subject_;
  std::string header_;
  int64_t time_ = 0;
  std::string body_;
  std::vector<SMailRecipient> recipients_;
};
