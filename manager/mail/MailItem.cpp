/*
 * Splits a recipient text at each ';' and appends one entry per piece, the piece after the last
 * ';' included.
 */
#include "manager/mail/MailItem.h"

bool CMailItem::AddRecipients(const std::string& text) {
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(';', start);
    const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t open = piece.find('<');
    const size_t close = piece.find('>');
    if (open == std::string::npos) {
      recipients_.push_back({piece, ""});
    } else {
      if (close != std::string::npos && close < open) return false;
      const size_t addressEnd = close == std::string::npos ? piece.size() : close;
      // For "Name <a@x>", open is 5 and close 9: the address is the 3 characters from 6, the name
      // "Name " with its blank.
      recipients_.push_back({piece.substr(open + 1, addressEnd - open - 1), piece.substr(0, open)});
    }
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}
