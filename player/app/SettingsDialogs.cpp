/*
 * Holds the two settings dialogs as data and carries values between the settings records and the
 * views that a dialog shows. ViewOfRecord fills a view from a record; on acceptance the Accept
 * functions bring the view's values into range, put them into the record and then write the
 * settings files. Both directions share their sound part through SoundViewOf and StoreSound.
 * Positions stay in dialog units until DialogUnitsToPixels scales them with the base units of a
 * font.
 */
#include "player/app/SettingsDialogs.h"

#include <cstdio>
#include <cstring>

#include "os/Paths.h"
#include "shared/base/Product.h"

namespace {

using K = EControlKind;

constexpr SDialogControl kWallpaperControls[] = {
    {K::GroupBox, kIdStatic, "Sound", 7, 5, 161, 54},
    {K::Edit, kIdSoundtrackPath, "", 12, 16, 96, 13},
    {K::PushButton, kIdBrowse, "Browse...", 113, 16, 50, 13},
    {K::RadioButton, kIdOriginalSoundtrack, "Original Soundtrack", 11, 32, 87, 10},
    {K::RadioButton, kIdUserSoundtrack, "User Soundtrack", 11, 43, 87, 10},
    {K::CheckBox, kIdMute, "Mute", 113, 43, 32, 10},
    {K::DefaultPushButton, kIdOk, "OK", 7, 65, 50, 14},
    {K::PushButton, kIdHelp, "Help", 155, 65, 50, 14},
    {K::PushButton, kIdCancel, "Cancel", 228, 65, 50, 14},
    {K::Bitmap, kIdStatic, "", 173, 8, 105, 50},
};

// The sound controls and the buttons carry the same ids as in the wallpaper dialog. The height of
// a drop-down list includes its opened part, as in Windows dialog templates, which is why 136
// units stand inside a group box of 27.
constexpr SDialogControl kScreensaverControls[] = {
    {K::GroupBox, kIdStatic, "Video", 7, 5, 221, 41},
    {K::GroupBox, kIdStatic, "Resolution", 11, 13, 104, 27},
    {K::DropDownList, kIdResolution, "", 15, 23, 96, 136},
    {K::GroupBox, kIdStatic, "Color Depth", 120, 13, 104, 27},
    {K::DropDownList, kIdColourDepth, "", 124, 23, 96, 74},
    {K::GroupBox, kIdStatic, "Sound", 7, 48, 221, 64},
    {K::Edit, kIdSoundtrackPath, "", 12, 59, 156, 13},
    {K::PushButton, kIdBrowse, "Browse...", 173, 59, 50, 13},
    {K::RadioButton, kIdOriginalSoundtrack, "Original Soundtrack", 11, 75, 87, 10},
    {K::RadioButton, kIdUserSoundtrack, "User Soundtrack", 11, 86, 87, 10},
    {K::CheckBox, kIdMute, "Mute", 12, 98, 32, 10},
    {K::GroupBox, kIdStatic, "Other options", 7, 114, 113, 54},
    {K::GroupBox, kIdStatic, "Screensaver Exits On", 11, 123, 104, 27},
    {K::DropDownList, kIdExitOn, "", 15, 132, 96, 112},
    {K::CheckBox, kIdShowCursor, "Show mouse cursor", 12, 153, 78, 10},
    {K::Bitmap, kIdStatic, "", 123, 117, 105, 50},
    {K::DefaultPushButton, kIdOk, "OK", 7, 175, 50, 14},
    {K::PushButton, kIdHelp, "Help", 121, 175, 50, 14},
    {K::PushButton, kIdCancel, "Cancel", 178, 175, 50, 14},
};

constexpr const char* kDialogFont = "MS Shell Dlg";
constexpr int kDialogFontPoints = 8;

// The size leaves a margin of 7 units beyond the outermost button: Cancel ends at 228 + 50 = 278
// of 285 across and at 65 + 14 = 79 of 86 down. The screensaver dialog keeps the same margin.
const SDialogTemplate kWallpaperDialog{
    kWallpaperDialogId, "Wallpaper settings", kDialogFont, kDialogFontPoints, 285, 86, kWallpaperControls};
const SDialogTemplate kScreensaverDialog{
    kScreensaverDialogId, "Screensaver settings", kDialogFont, kDialogFontPoints, 235, 196,
    kScreensaverControls};

SSoundView SoundViewOf(int32_t mute, int32_t playOriginal, const char (&path)[256]) {
  SSoundView view;
  view.playOriginal = playOriginal != 0;
  view.mute = mute != 0;
  view.path = EditTextForStoredPath(path);
  return view;
}

// Flags are written as exactly 0 or 1, so another non-zero value in a record becomes 1 once its
// dialog is accepted.
void StoreSound(const SSoundView& view, int32_t& mute, int32_t& playOriginal, char (&path)[256]) {
  playOriginal = view.playOriginal ? 1 : 0;
  mute = view.mute ? 1 : 0;
  StorePathFromEditText(view.path, path);
}

// A list position as stored: the lists hold `count` entries, and a position
// outside them (nothing selected) stores the first.
int32_t ListIndex(int position, int count) {
  return position >= 0 && position < count ? position : 0;
}

}  // namespace

// Several controls share kIdStatic, so that id identifies none of them and gives null, as an
// unknown id does.
const SDialogControl* SDialogTemplate::Find(int controlId) const {
  if (controlId == kIdStatic) return nullptr;
  for (const SDialogControl& control : controls)
    if (control.id == controlId) return &control;
  return nullptr;
}

const SDialogTemplate& WallpaperDialogTemplate() {
  return kWallpaperDialog;
}

const SDialogTemplate& ScreensaverDialogTemplate() {
  return kScreensaverDialog;
}

// The position in this list is the number stored in the record, and the list's length is the limit
// AcceptScreensaverDialog checks against. Reordering the names would change the meaning of
// settings already saved.
std::vector<std::string> ColourDepthNames() {
  return {"High Color (16 bit)", "True Color (32 bit)"};
}

// Stored by position too, so the order must stay as it is.
std::vector<std::string> ExitOnNames() {
  return {"Mouse Move", "Mouse Click", "Escape Key Pressed", "Any Key Pressed"};
}

// The width is that of the 52 upper and lower case letters together; the result is their average,
// rounded. A width of 338 gives 338 / 26 = 13, then (13 + 1) / 2 = 7.
SDialogBaseUnits BaseUnitsOfFont(int alphabetWidth, int height) {
  return SDialogBaseUnits{(alphabetWidth / 26 + 1) / 2, height};
}

// Rounds to the nearest whole number, halves away from zero: 7 * 6 / 4 is 10.5 and gives (42 + 2)
// / 4 = 11, and -7 gives -11. The sign is taken off first because integer division cuts towards
// zero. The product is formed in 64 bits, since two large ints would overflow 32.
int MulDivRound(int number, int numerator, int denominator) {
  if (denominator == 0) return 0;
  const int64_t product = static_cast<int64_t>(number) * numerator;
  const int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  const int64_t magnitude = (product < 0 ? -product : product) + half;
  const int64_t quotient = magnitude / (denominator < 0 ? -denominator : denominator);
  return static_cast<int>(negative ? -quotient : quotient);
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// With base units 6 and 13, the rectangle 7, 65, 50, 14 becomes 11, 106, 75, 23.
SPixelRect DialogUnitsToPixels(const SDialogBaseUnits& units, int x, int y, int width, int height) {
  return SPixelRect{MulDivRound(x, units.x, 4), MulDivRound(y, units.y, 8), MulDivRound(width, units.x, 4),
                    MulDivRound(height, units.y, 8)};
}

SPixelRect ControlRect(const SDialogBaseUnits& units, const SDialogControl& control) {
  return DialogUnitsToPixels(units, control.x, control.y, control.width, control.height);
}

SPixelRect ClientRect(const SDialogBaseUnits& units, const SDialogTemplate& dialog) {
  return DialogUnitsToPixels(units, 0, 0, dialog.width, dialog.height);
}

std::string EditTextForStoredPath(const char (&stored)[256]) {
  // The array may be full without a terminator, so the search stops at its end.
  const size_t length = strnlen(stored, sizeof stored);
  const std::string text(stored, length);
  // Only a path that exists is converted; other text is shown just as it was stored.
  if (text.empty() || !os::PathExists(text)) return text;
  const std::string longForm = os::LongPath(text, product::kCacheName);
  return longForm.empty() ? text : longForm;
}

void StorePathFromEditText(const std::string& text, char (&stored)[256]) {
  // Cleared first, so each early return below leaves an empty path and not the previous one.
  std::memset(stored, 0, sizeof stored);
  // At most 255 bytes are read, which leaves room for the terminator.
  const std::string read = text.substr(0, sizeof stored - 1);
  if (read.empty()) return;
  const std::string shortForm = os::ShortPath(read, product::kCacheName);
  // A short form that does not fit is dropped whole, because a cut path would name a different
  // file.
  if (shortForm.empty() || shortForm.size() >= sizeof stored) return;
  std::memcpy(stored, shortForm.data(), shortForm.size());
}

SWallpaperView ViewOfRecord(const SWallpaperSettings& record) {
  return SWallpaperView{SoundViewOf(record.mute, record.playOriginal, record.userSoundtrackPath)};
}

// The list positions are copied unchecked, so a view can hold one outside its list; the range is
// enforced only on acceptance.
SScreensaverView ViewOfRecord(const SScreensaverSettings& record) {
  SScreensaverView view;
  view.resolution = record.resolution;
  view.colourDepth = record.colourDepth;
  view.exitOn = record.exitOn;
  view.showCursor = record.showCursor != 0;
  view.sound = SoundViewOf(record.mute, record.playOriginal, record.userSoundtrackPath);
  return view;
}

// The record changes before the files are written, so it keeps the new values even when the result
// is false.
bool AcceptWallpaperDialog(const SWallpaperView& view, SWallpaperSettings& record,
                           const SSettingsFiles& files) {
  StoreSound(view.sound, record.mute, record.playOriginal, record.userSoundtrackPath);
  return WriteWallpaperSettings(record, files);
}

bool AcceptScreensaverDialog(const SScreensaverView& view, SScreensaverSettings& record,
                             const char (&names)[kResolutionCount][256], const SSettingsFiles& files) {
  record.resolution = ListIndex(view.resolution, kResolutionCount);
  record.colourDepth = ListIndex(view.colourDepth, static_cast<int>(ColourDepthNames().size()));
  record.exitOn = ListIndex(view.exitOn, static_cast<int>(ExitOnNames().size()));
  record.showCursor = view.showCursor ? 1 : 0;
  std::memset(record.reserved, 0, sizeof record.reserved);
  StoreSound(view.sound, record.mute, record.playOriginal, record.userSoundtrackPath);
  return WriteScreensaverSettings(record, names, files);
}

// Prefers the .chm file and otherwise gives the same path ending in .html, without checking that
// this one exists. The ending is compared with case, so a name in ".CHM" comes back unchanged.
std::string HelpDocumentPath(const char* chmName) {
  const std::string chm = os::SystemDirectory(product::kSystemDirectoryVariable) + "/Tavrin/Help/" + chmName;
  if (os::PathExists(chm)) return chm;
  const std::string suffix = ".chm";
  // The length test comes first, as the subtraction is unsigned and would wrap on a shorter
  // string.
  if (chm.size() < suffix.size() || chm.compare(chm.size() - suffix.size(), suffix.size(), suffix) != 0)
    return chm;
  return chm.substr(0, chm.size() - suffix.size()) + ".html";
}

SOpenFileRequest SoundtrackOpenRequest(const std::string& currentText) {
  SOpenFileRequest request;
  request.title = "Open Media File...";
  request.filters = {
      {"Audio files", {"*.wav", "*.mpa", "*.mp2", "*.mp3", "*.au", "*.aif", "*.aiff", "*.snd"}},
      {"MIDI Files", {"*.mid", "*.midi", "*.rmi"}},
      {"All Files", {"*"}},
  };
  request.selectedFilter = 0;
  // The edit text is passed on unchecked and may be empty or name a file that is gone.
  request.initialPath = currentText;
  return request;
}

// The MIDI entry above, for example, reads "MIDI Files (*.mid *.midi *.rmi)".
std::string FilterText(const SFileFilter& filter) {
  std::string text = filter.name + " (";
  for (size_t i = 0; i < filter.patterns.size(); ++i) {
    if (i > 0) text += ' ';
    text += filter.patterns[i];
  }
  return text + ")";
}
