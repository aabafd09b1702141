/*
 * Cuts complete replies out of the received bytes. Add appends to pending_ and lets Take look for
 * a reply; Take removes what it has finished with, so pending_ begins at a line start on the next
 * call.
 */
#include "manager/mail/SmtpReply.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Stops at the first character that is no digit: "250 ok" gives 250, "25x" gives 25, "abc" gives
// 0.
int CodeOf(std::string_view line) {
  int code = 0;
  for (size_t i = 0; i < 3; ++i) {
    if (i >= line.size() || !IsDigit(line[i])) return i == 0 ? 0 : code;
    code = code * 10 + (line[i] - '0');
  }
  return code;
}

}  // namespace

size_t FindSmtpReply(std::string_view data, int& code) {
  size_t start = 0;
  for (;;) {
    const size_t end = data.find('\n', start);
    if (end == std::string_view::npos) return 0;
    const std::string_view line = data.substr(start, end - start);
    const bool continued =
        line.size() >= 4 && IsDigit(line[0]) && IsDigit(line[1]) && IsDigit(line[2]) && line[3] == '-';
    if (!continued) {
      code = CodeOf(line);
      // Counts the line feed, so a complete reply is at least one byte long and 0 can mean "not
      // yet".
      return end + 1;
    }
    start = end + 1;
  }
}

CSmtpReplyReader::EState CSmtpReplyReader::Take(int& code) {
  const size_t length = FindSmtpReply(pending_, code);
  if (length > 0) {
    pending_.erase(0, length);
    return EState::Complete;
  }
  const size_t lastLine = pending_.rfind('\n');
  // Only the unfinished last line is measured, so a long reply of many short lines passes.
  const size_t open = lastLine == std::string::npos ? pending_.size() : pending_.size() - lastLine - 1;
  if (open > kMaxLine) return EState::Garbage;
  // Finished continuation lines are of no further use: only the last line's code counts.
  if (lastLine != std::string::npos) pending_.erase(0, lastLine + 1);
  return EState::NeedMore;
}

CSmtpReplyReader::EState CSmtpReplyReader::Add(const char* data, size_t size, int& code) {
  pending_.append(data, size);
  return Take(code);
}
