#pragma once
// The player's one channel for info lines, warnings, errors and fatal errors,
// all written to the HTML log.
#include "engine/core/Log.h"

class CMessageManager {
 public:
  static constexpr int kStoreCapacity = 4096;
  static constexpr int kStoreLimit = 4095;  // messages stored at most

  enum EKind { Info_ = 0, Warning_ = 1, Error_ = 2, Fatal_ = 3 };

  CMessageManager() = default;
  ~CMessageManager();
  CMessageManager(const CMessageManager&) = delete;
  CMessageManager& operator=(const CMessageManager&) = delete;

  void Initialise(const char* logFolder, const char* name);
  void Info(const char* format, ...) OV_PRINTF(2, 3);
  void Warning(const char* format, ...) OV_PRINTF(2, 3);
  void Error(const char* format, ...) OV_PRINTF(2, 3);
  [[noreturn]] void Fatal(const char* format, ...) OV_PRINTF(2, 3);
  void SetBlankLines(bool on) { m_blankLines = on; }
  bool GetBlankLines() const { return m_blankLines; }
  void Shutdown();

  // The store, for diagnostics, tools and tests: each message's kind, its
  // line as the log shows it (GetText) and its text alone (GetMessage): as
  // formatted, without "Warning: " or "Error: " in front, the exclamation
  // mark behind and the line feeds. Out of range gives "" and -1.
  int GetCount() const { return m_count; }
  const char* GetText(int i) const;
  const char* GetMessage(int i) const;
  int GetKind(int i) const;
  // The text of the last stored message of a kind; none when there is none.
  const char* LastMessage(int kind) const;
  const CLog& GetLog() const { return m_log; }

 private:
  // Writes and stores a formatted text of a kind; throws for Fatal_.
  void Post(int kind, const char* text);
  void Problem(int kind, const char* word, const char* text);
  void Store(int kind, const char* line, const char* text);

  bool m_initialised = false;
  bool m_blankLines = false;
  CLog m_log;
  int m_count = 0;
  char (*m_texts)[256] = nullptr;
  char (*m_messages)[256] = nullptr;
  int* m_kinds = nullptr;
};
