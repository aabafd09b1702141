#pragma once
// Reading SMTP replies off the wire: a reply is one or more lines ending in a
// line feed, every line but the last with a '-' after its three-digit code
// ("250-first", "250 last"). The network may split a reply over several reads
// or put several replies into one.
#include <cstddef>
#include <string>
#include <string_view>

// The length of the complete reply at the start of `data`, 0 while its last
// line has not arrived. `code` is the number in the first three characters of
// that last line (0 when they are no number).
size_t FindSmtpReply(std::string_view data, int& code);

// Collects replies from successive reads. What follows a complete reply stays
// for the next one. A line that grows past kMaxLine without ending is no SMTP.
class CSmtpReplyReader {
 public:
  static constexpr size_t kMaxLine = 4096;

  enum class EState { Complete, NeedMore, Garbage };
  // Adds received bytes; Complete sets `code` and drops that reply.
  EState Add(const char* data, size_t size, int& code);
  // Looks for a complete reply in what is already held (after an earlier Add).
  EState Take(int& code);
  void Clear() { pending_.clear(); }

 private:
  std::string pending_;
};
