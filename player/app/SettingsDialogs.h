#pragma once
// What the two settings dialogs are and do, without any toolkit: their
// templates (every control with its identifier, text and place in dialog
// units), the conversion of dialog units to pixels through the dialog font,
// the state the controls show for a record and the record made from what
// they show, the help documents and the file-open request of Browse. The
// user-interface layer (player/dialogs) only turns this into widgets.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "player/app/SettingsFile.h"

// Control identifiers shared by both dialogs.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdHelp = 4;
constexpr int kIdResolution = 1004;
constexpr int kIdColourDepth = 1005;
constexpr int kIdMute = 1006;
constexpr int kIdExitOn = 1008;
constexpr int kIdOriginalSoundtrack = 1009;
constexpr int kIdUserSoundtrack = 1010;
constexpr int kIdSoundtrackPath = 1011;
constexpr int kIdBrowse = 1012;
constexpr int kIdShowCursor = 1014;
constexpr int kIdStatic = -1;

constexpr int kWallpaperDialogId = 107;
constexpr int kScreensaverDialogId = 105;
constexpr int kThemeBitmapId = 107;

enum class EControlKind {
  GroupBox,
  Edit,
  PushButton,
  DefaultPushButton,  // the button that Return presses
  RadioButton,        // automatic: ticking one clears the others of its group
  CheckBox,
  DropDownList,  // height includes the opened list
  Bitmap,        // the text is unused; the picture is bitmap kThemeBitmapId
};

struct SDialogControl {
  EControlKind kind;
  int id;
  const char* text;
  int x, y, width, height;  // dialog units
};

struct SDialogTemplate {
  int id;
  const char* title;
  const char* fontName;  // the font the dialog was designed with
  int fontPoints;
  int width, height;                         // dialog units
  std::span<const SDialogControl> controls;  // in identifier (tab) order

  // The control with this identifier; nullptr when there is none (or it is
  // kIdStatic, which several controls share).
  const SDialogControl* Find(int controlId) const;
};

const SDialogTemplate& WallpaperDialogTemplate();
const SDialogTemplate& ScreensaverDialogTemplate();

// The texts of the drop-down lists of the screensaver dialog, in list order
// (the position is the stored index). The resolutions are the player's table.
std::vector<std::string> ColourDepthNames();
std::vector<std::string> ExitOnNames();

// Dialog base units: the dialog font's average character width and its
// height in pixels. A dialog unit is a quarter of the first horizontally and
// an eighth of the second vertically.
struct SDialogBaseUnits {
  int x = 0;
  int y = 0;
};

// The base units of a font from the width in pixels of the 52 letters
// "A".."Z" "a".."z" written in it and its height: the average character
// width is that width over 26, halved and rounded up.
SDialogBaseUnits BaseUnitsOfFont(int alphabetWidth, int height);
constexpr const char* kBaseUnitAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// number * numerator / denominator, rounded to the nearest integer (halves
// away from zero); 0 when denominator is 0.
int MulDivRound(int number, int numerator, int denominator);

struct SPixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const SPixelRect&) const = default;
};

SPixelRect DialogUnitsToPixels(const SDialogBaseUnits& units, int x, int y, int width, int height);
SPixelRect ControlRect(const SDialogBaseUnits& units, const SDialogControl& control);
SPixelRect ClientRect(const SDialogBaseUnits& units, const SDialogTemplate& dialog);

// The sound part of both dialogs as its controls show it.
struct SSoundView {
  bool playOriginal = true;  // 1009 ticked, else 1010
  bool mute = false;         // 1006
  std::string path;          // the edit's text, the long form
};

struct SWallpaperView {
  SSoundView sound;
};

struct SScreensaverView {
  int resolution = 0;  // list positions
  int colourDepth = 0;
  int exitOn = 0;
  bool showCursor = false;
  SSoundView sound;
};

// The edit's text for a stored path: its long form, or the stored text when
// it has none (for instance when it is empty).
std::string EditTextForStoredPath(const char (&stored)[256]);
// The stored form of the edit's text (cut at 255 characters, as the edit
// is read): its short form, or empty when there is none (the file does not
// exist, or the text is empty) or the short form does not fit the record.
void StorePathFromEditText(const std::string& text, char (&stored)[256]);

SWallpaperView ViewOfRecord(const SWallpaperSettings& record);
SScreensaverView ViewOfRecord(const SScreensaverSettings& record);

// OK: the record made from what the controls show, written with its
// configuration lines. The record is changed even when a file cannot be
// written (the dialog still closes); the result says whether both were.
bool AcceptWallpaperDialog(const SWallpaperView& view, SWallpaperSettings& record,
                           const SSettingsFiles& files);
bool AcceptScreensaverDialog(const SScreensaverView& view, SScreensaverSettings& record,
                             const char (&names)[kResolutionCount][256], const SSettingsFiles& files);

// The help documents of the dialogs.
constexpr const char* kWallpaperHelpName = "aw_help.chm";
constexpr const char* kScreensaverHelpName = "ss_help.chm";
// "<system directory>/Tavrin/Help/<name>"; when that file is missing and the
// name ends in ".chm", the page of the same name ending in ".html" (also
// when that is missing, so that the desktop's handler says what is wrong).
std::string HelpDocumentPath(const char* chmName);

// The file-open request of Browse.
struct SFileFilter {
  std::string name;                   // as the list shows it
  std::vector<std::string> patterns;  // file-name patterns, "*" for every file
};
struct SOpenFileRequest {
  std::string title;
  std::vector<SFileFilter> filters;
  int selectedFilter = 0;
  std::string initialPath;  // the edit's current text
};
SOpenFileRequest SoundtrackOpenRequest(const std::string& currentText);
// A filter written "Name (p1 p2 ...)", the form file dialogs read.
std::string FilterText(const SFileFilter& filter);
