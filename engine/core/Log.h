#pragma once
// The HTML log: one long line of HTML on a black page, opened and closed for
// every message so that it is complete on disk after each one. A log that
// cannot be created or written is said once on standard error, and the run
// goes on without it.
#include <cstdio>
#include <string>

#if defined(__GNUC__)
#define OV_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define OV_PRINTF(fmt, args)
#endif

class CLog {
 public:
  // folder: none gives "<program folder>/<name>.html"; an absolute folder
  // receives the file directly; a relative one is taken below the program folder.
  void Open(const char* folder, const char* name);
  // One message in a colour of the table (6 inherits the page's white).
  void Write(int colour, const char* format, ...) OV_PRINTF(3, 4);
  // Writes the text as it stands, without taking it for a format.
  void WriteText(int colour, const char* text);
  void Close();
  // The low-level writer: every line feed becomes "<BR>".
  void WriteHtml(const char* format, ...) OV_PRINTF(2, 3);
  void WriteHtmlText(const char* text);

  const char* GetPath() const { return m_path; }

 private:
  bool Reopen();
  void CloseFile();
  // Tells standard error, the first time only, that the log cannot be written.
  void ShowFailure(const std::string& reason);

  char m_path[256] = {0};
  char m_name[64] = {0};
  std::FILE* m_file = nullptr;
  // The file was made by Open; a log whose file could not be made stays
  // closed, so no later write makes a log without its beginning.
  bool m_opened = false;
  bool m_failureShown = false;
};
