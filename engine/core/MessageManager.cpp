/*
 * Formats messages, writes them to the HTML log and keeps them in memory for later queries. Info,
 * Warning, Error and Fatal each cut their text at 255 characters and hand it to Post, which logs
 * and stores the first three kinds but logs a fatal one and throws. Initialise must run before
 * messages can be stored, and Shutdown ends the log and drops the store. The arrays come from new
 * rather than from the memory manager, which itself reports through this class.
 */
#include "engine/core/MessageManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/Exceptions.h"

namespace {

constexpr int kColourWhite = 6;
constexpr int kColourGrey = 4;
constexpr int kColourRed = 10;
constexpr const char* kOverflowText = "Message Manager: messages buffer is overflowed";

// Formats into a 256-character buffer: texts are cut at 255 characters.
__attribute__((format(printf, 2, 0))) void FormatInto(char (&out)[256], const char* format, va_list args) {
  std::vsnprintf(out, sizeof out, format, args);
}

}  // namespace

CMessageManager::~CMessageManager() {
  delete[] m_texts;
  delete[] m_messages;
  delete[] m_kinds;
}

void CMessageManager::Initialise(const char* logFolder, const char* name) {
  m_blankLines = true;
  // The log is opened before the arrays are allocated, so that the fatal error below has a file to
  // go to.
  m_log.Open(logFolder, name);
  // From here on Shutdown writes the log's end, also after the fatal below.
  m_initialised = true;
  delete[] m_texts;
  delete[] m_messages;
  delete[] m_kinds;
  m_count = 0;
  // A failed allocation gives null here instead of throwing, so it ends in Fatal and is logged
  // like other fatal errors.
  m_texts = new (std::nothrow) char[kStoreCapacity][256];
  m_messages = new (std::nothrow) char[kStoreCapacity][256];
  m_kinds = new (std::nothrow) int[kStoreCapacity];
  if (!m_texts || !m_messages || !m_kinds) Fatal("Failed to initializate Message Manager");
}

// Each kind formats its text the same way and hands it to Post.
#define OV_POST(kind)             \
  va_list args;                   \
  va_start(args, format);         \
  char text[256];                 \
  FormatInto(text, format, args); \
  va_end(args);                   \
  Post(kind, text)

void CMessageManager::Info(const char* format, ...) {
  OV_POST(Info_);
}

void CMessageManager::Warning(const char* format, ...) {
  OV_POST(Warning_);
}

void CMessageManager::Error(const char* format, ...) {
  OV_POST(Error_);
}

void CMessageManager::Fatal(const char* format, ...) {
  OV_POST(Fatal_);
  // Post throws for a fatal error; this is never reached.
  throw MakeExceptionRecord<SFatalErrorExceptionStruct>(text);
}

#undef OV_POST

void CMessageManager::Post(int kind, const char* text) {
  // Large enough for the longest text with its frame: 22 characters before it, 255 of text, 4
  // after it and the terminator make 282.
  char line[300];
  switch (kind) {
    case Info_:
      std::snprintf(line, sizeof line, "%s%s", text, m_blankLines ? "\n" : "");
      m_log.WriteText(kColourWhite, line);
      Store(Info_, line, text);
      return;
    case Warning_:
      Problem(Warning_, "Warning: ", text);
      return;
    case Error_:
      Problem(Error_, "Error: ", text);
      return;
    default:
      std::snprintf(line, sizeof line, "!!! Program Aborting: %s !!!", text);
      m_log.WriteText(kColourRed, line);
      // The record carries the bare text, without the frame written to the log.
      throw MakeExceptionRecord<SFatalErrorExceptionStruct>(text);
  }
}

void CMessageManager::Problem(int kind, const char* word, const char* text) {
  char line[300];
  // With blank lines on, "x" as an error becomes a line feed, "Error: x!" and two more line feeds.
  std::snprintf(line, sizeof line, "%s%s%s!\n%s", m_blankLines ? "\n" : "", word, text,
                m_blankLines ? "\n" : "");
  m_log.WriteText(kind == Warning_ ? kColourGrey : kColourRed, line);
  Store(kind, line, text);
}

void CMessageManager::Store(int kind, const char* line, const char* text) {
  if (!m_texts || !m_messages) return;
  // Once the limit is reached, new messages are still logged by the caller but no longer kept; the
  // oldest ones stay.
  if (m_count < kStoreLimit) {
    m_kinds[m_count] = kind;
    std::snprintf(m_texts[m_count], 256, "%s", line);
    // The text alone, without the line feeds an info line may carry.
    char* out = m_messages[m_count];
    size_t used = 0;
    for (const char* p = text; *p && used + 1 < 256; ++p)
      if (*p != '\n') out[used++] = *p;
    out[used] = 0;
    ++m_count;
  }
  // True for the message that fills the store and for each one after it, so the report is repeated
  // every time.
  if (m_count == kStoreLimit) {
    // The overflow report is written with blank lines on and never stored.
    char report[128];
    std::snprintf(report, sizeof report, "\nError: %s!\n\n", kOverflowText);
    m_log.WriteText(kColourRed, report);
  }
}

void CMessageManager::Shutdown() {
  // Makes a second call harmless: the log gets its end only once per Initialise.
  if (!m_initialised) return;
  m_log.Close();
  delete[] m_texts;
  delete[] m_messages;
  delete[] m_kinds;
  m_texts = nullptr;
  m_messages = nullptr;
  m_kinds = nullptr;
  m_count = 0;
  m_initialised = false;
}

const char* CMessageManager::GetText(int i) const {
  return (m_texts && i >= 0 && i < m_count) ? m_texts[i] : "";
}

const char* CMessageManager::GetMessage(int i) const {
  return (m_messages && i >= 0 && i < m_count) ? m_messages[i] : "";
}

// Searches from the newest message back. No match gives null, unlike GetMessage, which gives an
// empty text for a bad index.
const char* CMessageManager::LastMessage(int kind) const {
  for (int i = m_count - 1; i >= 0; --i)
    if (GetKind(i) == kind) return GetMessage(i);
  return nullptr;
}

int CMessageManager::GetKind(int i) const {
  return (m_kinds && i >= 0 && i < m_count) ? m_kinds[i] : -1;
}
