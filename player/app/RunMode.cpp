/*
 * Turns the arguments of one start into an SRunChoice and answers questions about the chosen mode.
 * JoinArguments builds the one string that ChooseRunMode then reads by position, so a switch
 * counts only at its very start. ParseWindowId serves the preview switch and is the one step that
 * can make a choice invalid.
 */
#include "player/app/RunMode.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

std::string JoinArguments(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    if (argv[i]) text += argv[i];
  }
  return text;
}

namespace {

// An X11 window id: decimal or 0x hexadecimal (a leading 0 is no octal),
// 32 bits at most, nothing but blanks behind it, never zero. The same rule as
// the window system's reader of the handed-over window.
bool ParseWindowId(const char* text, uint64_t& id) {
  while (*text == ' ' || *text == '\t' || *text == ':') ++text;
  int base = 10;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text += 2;
  }
  // strtoull would skip blanks and accept a sign, so "-5" has to be turned away before the call.
  if (!std::isxdigit(static_cast<unsigned char>(*text))) return false;
  if (base == 10 && !std::isdigit(static_cast<unsigned char>(*text))) return false;
  // strtoull sets errno on overflow but does not clear it, so an old value would reject a good id.
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, base);
  if (errno != 0 || end == text || value == 0 || value > 0xFFFFFFFFull) return false;
  // In base 16 strtoull accepts a prefix of its own, so "0x0x5" gets this far; its second x fails
  // here.
  for (const char* p = text; p < end; ++p)
    if (base == 10 ? !std::isdigit(static_cast<unsigned char>(*p))
                   : !std::isxdigit(static_cast<unsigned char>(*p)))
      return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != 0) return false;
  id = value;
  return true;
}

}  // namespace

SRunChoice ChooseRunMode(const char* commandLine) {
  SRunChoice choice;
  // Null, empty or slashless text keeps the defaults of SRunChoice, which are a valid choice.
  if (!commandLine || commandLine[0] != '/') return choice;
  switch (commandLine[1]) {
    case 'c':
    case 'C':
      choice.mode = RunMode::WallpaperSettings;
      break;
    case 's':
    case 'S':
      choice.mode = RunMode::Wallpaper;
      choice.desktopParent = true;
      break;
    case 'w':
    case 'W':
      choice.mode = RunMode::Windowed;
      choice.forceWindowed = true;
      break;
    case 'p':
    case 'P':
      choice.mode = RunMode::Preview;
      choice.desktopParent = true;
      choice.valid = ParseWindowId(commandLine + 2, choice.previewWindow);
      break;
    default:
      choice.mode = RunMode::Windowed;
      break;
  }
  return choice;
}

bool IsRunningMode(RunMode mode) {
  return mode != RunMode::WallpaperSettings && mode != RunMode::ScreensaverSettings;
}

bool IsScreensaverRun(RunMode mode) {
  return mode == RunMode::Screensaver;
}

bool IsSilentRun(RunMode mode) {
  return mode == RunMode::Silent || mode == RunMode::Preview;
}
