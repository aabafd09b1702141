#pragma once
// The two settings dialogs as Qt widgets. Each is built from its template
// (player/app/SettingsDialogs.h): every control at the place its dialog units
// give through the dialog font's base units, in identifier order. What the
// controls mean and what OK writes is the template's logic; this layer only
// shows it and reads it back.
#include <QDialog>
#include <QFont>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "player/app/SettingsDialogs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Shows the open-file dialog of Browse; the chosen path, or nothing when the
// user cancelled.
using FileChooser =
    std::function<std::optional<std::string>(QWidget* owner, const SOpenFileRequest& request)>;
// Opens a help document; false when it cannot be opened.
using DocumentOpener = std::function<bool(const std::string& path)>;

// The system's file dialog with the request's title, filters and start.
std::optional<std::string> ChooseFileWithDialog(QWidget* owner, const SOpenFileRequest& request);

// The font that stands for the dialogs' design font: the desktop's UI font
// at its own size.
QFont DialogFont();
// The base units of a font as the dialog layout uses them.
SDialogBaseUnits BaseUnitsOf(const QFont& font);

class CSettingsDialog : public QDialog {
 public:
  CSettingsDialog(const SDialogTemplate& dialog, const char* helpName, QWidget* parent = nullptr);

  // The widget of a control identifier (nullptr for none and for kIdStatic).
  QWidget* Control(int id) const;
  // Every widget in template order, the static ones included.
  const std::vector<QWidget*>& Controls() const { return m_ordered; }
  const SDialogBaseUnits& BaseUnits() const { return m_units; }

  void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
  void SetDocumentOpener(DocumentOpener opener) { m_opener = std::move(opener); }

 protected:
  // OK: store what the controls show and close with Accepted.
  virtual void Store() = 0;

  SSoundView ReadSound() const;
  void ShowSound(const SSoundView& sound);
  QComboBox* Combo(int id) const;
  QCheckBox* Check(int id) const;

 private:
  void Build(const SDialogTemplate& dialog);
  QWidget* MakeControl(const SDialogControl& control);
  void Browse();
  void Help();

  SDialogBaseUnits m_units;
  const char* m_helpName;
  std::map<int, QWidget*> m_byId;
  std::vector<QWidget*> m_ordered;
  FileChooser m_chooser = ChooseFileWithDialog;
  DocumentOpener m_opener;
};

// Dialog 107 "Wallpaper settings": edits the record it is given and, on OK,
// writes it and its configuration lines to the files.
class CWallpaperSettingsDialog : public CSettingsDialog {
 public:
  CWallpaperSettingsDialog(SWallpaperSettings& record, SSettingsFiles files, QWidget* parent = nullptr);

 protected:
  void Store() override;

 private:
  SWallpaperSettings& m_record;
  SSettingsFiles m_files;
};

// Dialog 105 "Screensaver settings".
class CScreensaverSettingsDialog : public CSettingsDialog {
 public:
  CScreensaverSettingsDialog(SScreensaverSettings& record, const char (&names)[kResolutionCount][256],
                             SSettingsFiles files, QWidget* parent = nullptr);

 protected:
  void Store() override;

 private:
  SScreensaverSettings& m_record;
  const char (&m_names)[kResolutionCount][256];
  SSettingsFiles m_files;
};
