#pragma once
// Reading back what the message manager stored, for tests.
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"

// The texts of the stored messages of one kind, without the word in front
// ("Error: ", "Warning: ") and the exclamation mark behind.
inline std::vector<std::string> StoredTexts(const CMessageManager& messages, int kind) {
  std::vector<std::string> texts;
  for (int i = 0; i < messages.GetCount(); ++i) {
    if (messages.GetKind(i) != kind) continue;
    std::string line = messages.GetText(i);
    const size_t colon = line.find(": ");
    const size_t mark = line.rfind('!');
    if (colon != std::string::npos && mark != std::string::npos && mark > colon)
      line = line.substr(colon + 2, mark - colon - 2);
    texts.push_back(line);
  }
  return texts;
}

// True when a stored message holds part.
inline bool StoredContains(const CMessageManager& messages, const std::string& part) {
  for (int i = 0; i < messages.GetCount(); ++i)
    if (std::string(messages.GetText(i)).find(part) != std::string::npos) return true;
  return false;
}
