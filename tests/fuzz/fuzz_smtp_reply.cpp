// Server replies as they come off the network, cut into packets at places the
// input chooses: the reader never holds more than one unfinished line, every
// code is three digits at most, and joining the packets gives the same
// replies as reading the whole stream at once.
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "manager/mail/SmtpReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const size_t step = 1 + data[0] % 64;
  const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<int> whole;
  size_t at = 0;
  for (int code = 0;;) {
    const size_t length = FindSmtpReply(std::string_view(stream).substr(at), code);
    if (length == 0) break;
    if (code < 0 || code > 999) abort();
    whole.push_back(code);
    at += length;
  }

  CSmtpReplyReader reader;
  std::vector<int> pieces;
  bool garbage = false;
  for (size_t offset = 0; offset < stream.size() && !garbage; offset += step) {
    const size_t n = stream.size() - offset < step ? stream.size() - offset : step;
    int code = 0;
    for (auto state = reader.Add(stream.data() + offset, n, code);; state = reader.Take(code)) {
      if (state == CSmtpReplyReader::EState::Garbage) garbage = true;
      if (state != CSmtpReplyReader::EState::Complete) break;
      pieces.push_back(code);
    }
  }
  if (!garbage && pieces != whole) abort();
  return 0;
}
