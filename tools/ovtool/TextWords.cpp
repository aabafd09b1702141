/*
 * Splits text into words and converts single words to floats, with no state shared between calls.
 */
#include "tools/ovtool/TextWords.h"

#include <cctype>
#include <charconv>
#include <cmath>

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // Trailing white space leaves i equal to start, so no empty word is added.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

bool ParseFloatWord(const std::string& word, float& value) {
  const char* first = word.data();
  const char* last = word.data() + word.size();
  if (first != last && *first == '+') ++first;
  // Requiring result.ptr to reach the end rejects "1.5x"; isfinite rejects "inf" and "nan".
  const auto result = std::from_chars(first, last, value);
  return result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}
