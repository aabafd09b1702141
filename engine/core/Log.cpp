/*
 * Writes the HTML log and leaves the file closed between messages. Open creates it, writes the
 * head of the page and closes it; WriteText reopens it through Reopen, adds one message and closes
 * it again, and Close adds the end of the page in the same way. All text passes through
 * WriteHtmlText, which does nothing without an open file. Failures to open or write end in
 * ShowFailure, and the caller simply goes on.
 */
#include "engine/core/Log.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

#include "engine/core/Colour.h"
#include "os/Clock.h"
#include "os/InputFile.h"
#include "os/Paths.h"

namespace {

constexpr int kColourBlack = 0;
constexpr int kColourWhite = 6;
constexpr int kColourLime = 3;

}  // namespace

void CLog::Open(const char* folder, const char* name) {
  const std::string programFolder = os::ProgramFolder();
  if (!folder)
    std::snprintf(m_path, sizeof m_path, "%s\\%s.html", programFolder.c_str(), name);
  else if (os::IsAbsoluteName(folder))
    std::snprintf(m_path, sizeof m_path, "%s\\%s.html", folder, name);
  else
    std::snprintf(m_path, sizeof m_path, "%s\\%s\\%s.html", programFolder.c_str(), folder, name);

  CloseFile();
  // Each Open may report one failure of its own.
  m_failureShown = false;
  std::snprintf(m_name, sizeof m_name, "%s", name ? name : "");
  std::string reason;
  m_file = os::OpenOutputFile(os::NativePath(m_path), false, &reason);
  m_opened = m_file != nullptr;
  if (!m_file) {
    ShowFailure(reason);
    return;
  }
  const SColour black(kColourBlack), white(kColourWhite), lime(kColourLime);
  WriteHtml("<HTML>");
  WriteHtml("<HEAD>");
  WriteHtml("<TITLE>%s Log</TITLE>", name);
  WriteHtml("</HEAD>");
  WriteHtml("<BODY bgcolor=\"%s\">", black.html);
  // This white font stays open until Close ends it, which is why WriteText needs no font tag for
  // white messages.
  WriteHtml("<FONT color=\"%s\">", white.html);
  WriteHtml("<FONT color=\"%s\">", white.html);
  WriteHtmlText("======== ");
  WriteHtml("</FONT>");
  WriteHtml("<FONT color=\"%s\">", lime.html);
  WriteHtml("%s Log: %s", name, os::CTimeText().c_str());
  WriteHtml("</FONT>");
  WriteHtml("<FONT color=\"%s\">", white.html);
  WriteHtmlText(" ========\n\n");
  WriteHtml("</FONT>");
  CloseFile();
}

bool CLog::Reopen() {
  CloseFile();
  if (!m_opened || !m_path[0]) return false;
  std::string reason;
  m_file = os::OpenOutputFile(os::NativePath(m_path), true, &reason);
  if (!m_file) ShowFailure(reason);
  return m_file != nullptr;
}

void CLog::CloseFile() {
  if (!m_file) return;
  // A full disk shows when the buffered text is written out at the close.
  const bool failed = std::ferror(m_file) != 0;
  // The error flag had to be read first, since the stream is gone after fclose, even when fclose
  // fails.
  const int closed = std::fclose(m_file);
  m_file = nullptr;
  // The stream's flag can be set while errno is 0; EIO then supplies a reason to print.
  if (failed || closed != 0)
    ShowFailure(std::string("could not be written: ") + std::strerror(errno ? errno : EIO));
}

void CLog::ShowFailure(const std::string& reason) {
  // Said once: the run goes on without its log, and the messages stay in
  // the message store.
  if (m_failureShown) return;
  m_failureShown = true;
  std::fprintf(stderr, "%s: the log %s %s; the run goes on without it\n", m_name,
               os::NativePath(m_path).c_str(), reason.c_str());
}

// Cuts the message at 1023 characters and passes it on as plain text, so a percent sign that came
// in through an argument is not formatted a second time.
void CLog::Write(int colour, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  WriteText(colour, text);
}

void CLog::WriteText(int colour, const char* text) {
  if (!Reopen()) return;
  if (colour == kColourWhite) {
    WriteHtmlText(text);
  } else {
    const SColour c(colour);
    WriteHtml("<FONT color=\"%s\">", c.html);
    WriteHtmlText(text);
    WriteHtml("</FONT>");
  }
  CloseFile();
}

// Must be the last call of a run: m_opened stays set, so a later WriteText would still append,
// behind the end of the page.
void CLog::Close() {
  if (!Reopen()) return;
  const SColour white(kColourWhite), lime(kColourLime);
  WriteHtml("<FONT color=\"%s\">", white.html);
  WriteHtmlText("\n======== ");
  WriteHtml("</FONT>");
  WriteHtml("<FONT color=\"%s\">", lime.html);
  WriteHtml("Log end: %s", os::CTimeText().c_str());
  WriteHtml("</FONT>");
  WriteHtml("<FONT color=\"%s\">", white.html);
  WriteHtmlText(" ========\n");
  WriteHtml("</FONT>");
  WriteHtml("</FONT>");
  WriteHtml("</BODY>");
  WriteHtml("</HTML>");
  CloseFile();
}

void CLog::WriteHtml(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  WriteHtmlText(text);
}

void CLog::WriteHtmlText(const char* text) {
  if (!m_file) return;
  // Every line feed becomes "<BR>": the file holds one long line of HTML.
  const char* start = text;
  // Writes the stretch before each line feed and then the break tag; the stretch after the last
  // line feed is left for the call below the loop.
  for (const char* p = text; *p; ++p) {
    if (*p != '\n') continue;
    std::fwrite(start, 1, static_cast<size_t>(p - start), m_file);
    std::fwrite("<BR>", 1, 4, m_file);
    start = p + 1;
  }
  std::fputs(start, m_file);
}
