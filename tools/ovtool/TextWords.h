#pragma once
// Reading the text files that theme authors write (OBJ, material files, the
// particle description): words and numbers, with '.' as the decimal point
// whatever the locale.
#include <string>
#include <vector>

// The words of a line, split at white space.
std::vector<std::string> SplitWords(const std::string& text);
// The whole word as a finite number (a leading '+' allowed); false otherwise.
bool ParseFloatWord(const std::string& word, float& value);
