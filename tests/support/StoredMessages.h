#pragma once
// Reading back what the message manager stored, for tests.
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"

// The texts of the stored messages of one kind, as the message manager keeps
// them (without the word in front and the exclamation mark behind).
inline std::vector<std::string> StoredTexts(const CMessageManager& messages, int kind) {
  std::vector<std::string> texts;
  for (int i = 0; i < messages.GetCount(); ++i)
    if (messages.GetKind(i) == kind) texts.push_back(messages.GetMessage(i));
  return texts;
}

// True when a stored message holds part.
inline bool StoredContains(const CMessageManager& messages, const std::string& part) {
  for (int i = 0; i < messages.GetCount(); ++i)
    if (std::string(messages.GetText(i)).find(part) != std::string::npos) return true;
  return false;
}
