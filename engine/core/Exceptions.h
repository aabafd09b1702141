#pragma once
// The records thrown through the engine. Each holds one message text.

struct SFatalErrorExceptionStruct {
  char message[256];
};

struct SFileErrorExceptionStruct {
  char message[256];
};

// Copies text into a record's message, cut at 255 characters.
template <typename T>
T MakeExceptionRecord(const char* text) {
  T record{};
  if (text) {
    int i = 0;
    for (; i < 255 && text[i]; ++i) record.message[i] = text[i];
    record.message[i] = 0;
  }
  return record;
}
