// The settings dialogs as widgets, under Qt's offscreen platform: what they
// show for a record, what OK writes, that Cancel writes nothing, and where
// the controls sit for the dialog font.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "player/dialogs/SettingsDialog.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Finds a control by its identifier and checks its kind. A missing control and one of another
// class both give null here, and qFatal ends the program, so callers use the result without a
// check.
template <typename T>
T* Widget(const CSettingsDialog& dialog, int id) {
  T* widget = qobject_cast<T*>(dialog.Control(id));
  if (!widget) qFatal("control %d is missing or of another kind", id);
  return widget;
}

QString Text(const CSettingsDialog& dialog, int id) {
  return Widget<QLineEdit>(dialog, id)->text();
}

}  // namespace

// Qt Test runs the private slots as tests on one object, so the temporary folder and the songs in
// it last for the whole run, while init clears the two settings files before each test. A test
// builds a dialog on a record of its own, works the widgets by identifier, then looks at the
// record, the files or the dialog's result.
class SettingsDialogWidgetsTest : public QObject {
  Q_OBJECT

 private:
  CTempDir m_dir;
  SSettingsFiles Files() const { return SSettingsFiles{m_dir / "Emberlyn.dat", m_dir / "Emberlyn.ini"}; }
  // The folder in the name must exist already, so callers with a subfolder create it first. The
  // three bytes only make the file exist under its long path.
  std::string MakeSong(const std::string& name) {
    const std::string path = m_dir / name;
    WriteWholeFile(path, "ID3");
    return path;
  }
  // Removing a file that is not there is no error, so this also works before anything was written.
  void RemoveFiles() {
    fs::remove(Files().record);
    fs::remove(Files().configuration);
  }

 private slots:
  // Runs once before the first test, so whatever follows this variable writes its cache inside the
  // temporary folder and not in the user's own.
  void initTestCase() { qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(m_dir / "cache")); }
  // Runs before each test. The checks that no file exists rely on it, as an earlier test may have
  // pressed OK.
  void init() { RemoveFiles(); }

  void wallpaperDialogShowsTheRecord() {
    // Blanks in both the folder and the file name make the stored short form differ from the long
    // form shown in the edit.
    fs::create_directories(m_dir / "My Music");
    const std::string song = MakeSong("My Music/night fire.mp3");
    SWallpaperSettings record{};
    StorePathFromEditText(song, record.userSoundtrackPath);  // its short form
    record.mute = 1;
    record.playOriginal = 0;

    CWallpaperSettingsDialog dialog(record, Files());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Wallpaper settings"));
    QVERIFY(!Widget<QRadioButton>(dialog, kIdOriginalSoundtrack)->isChecked());
    QVERIFY(Widget<QRadioButton>(dialog, kIdUserSoundtrack)->isChecked());
    QVERIFY(Widget<QCheckBox>(dialog, kIdMute)->isChecked());
    QCOMPARE(Text(dialog, kIdSoundtrackPath), QString::fromStdString(song));  // the long form
    QVERIFY(Widget<QPushButton>(dialog, kIdOk)->isDefault());
    QVERIFY(!Widget<QPushButton>(dialog, kIdCancel)->isDefault());
    QCOMPARE(Widget<QPushButton>(dialog, kIdBrowse)->text(), QStringLiteral("Browse..."));
    // Fixed size: not resizable.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    // Building the dialog and reading its widgets must not write; the record file appears only
    // after OK.
    QVERIFY(!fs::exists(Files().record));
  }

  void screensaverDialogShowsTheRecord() {
    char names[kResolutionCount][256];
    FillResolutionNames(names);
    SScreensaverSettings record{};
    // The numbers are list indexes: 7 selects 1600x1200, depth 1 the 32 bit entry, and exit choice
    // 3 the last of four entries.
    record.resolution = 7;
    record.colourDepth = 1;
    record.exitOn = 3;
    record.showCursor = 1;
    record.playOriginal = 1;

    CScreensaverSettingsDialog dialog(record, names, Files());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Screensaver settings"));
    QComboBox* resolution = Widget<QComboBox>(dialog, kIdResolution);
    QCOMPARE(resolution->count(), kResolutionCount);
    QCOMPARE(resolution->itemText(0), QStringLiteral("320x240"));
    QCOMPARE(resolution->itemText(8), QStringLiteral("2048x1536"));
    QCOMPARE(resolution->currentText(), QStringLiteral("1600x1200"));
    QCOMPARE(Widget<QComboBox>(dialog, kIdColourDepth)->currentText(), QStringLiteral("True Color (32 bit)"));
    QCOMPARE(Widget<QComboBox>(dialog, kIdExitOn)->currentText(), QStringLiteral("Any Key Pressed"));
    QCOMPARE(Widget<QComboBox>(dialog, kIdExitOn)->count(), 4);
    QVERIFY(Widget<QCheckBox>(dialog, kIdShowCursor)->isChecked());
    QVERIFY(!Widget<QCheckBox>(dialog, kIdMute)->isChecked());
    QVERIFY(Widget<QRadioButton>(dialog, kIdOriginalSoundtrack)->isChecked());
    QCOMPARE(Text(dialog, kIdSoundtrackPath), QString());
  }

  // OK by Return (the default button) writes what the widgets show; a path
  // typed with blanks is stored in its short form.
  void okWritesWhatTheWidgetsShow() {
    fs::create_directories(m_dir / "A B");
    const std::string song = MakeSong("A B/song one.mp3");
    SWallpaperSettings record{};
    record.playOriginal = 1;
    CWallpaperSettingsDialog dialog(record, Files());
    dialog.show();
    // This test works through the keyboard focus, so the window must be on screen first. Tests
    // that only click buttons leave the dialog hidden.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QTest::mouseClick(Widget<QRadioButton>(dialog, kIdUserSoundtrack), Qt::LeftButton);
    QTest::mouseClick(Widget<QCheckBox>(dialog, kIdMute), Qt::LeftButton);
    QLineEdit* edit = Widget<QLineEdit>(dialog, kIdSoundtrackPath);
    edit->setFocus();
    QTest::keyClicks(edit, QString::fromStdString(song));
    // The edit does not use up Return, so the key reaches the dialog, which presses its default
    // button.
    QTest::keyClick(edit, Qt::Key_Return);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // OK also changes the caller's record, so the record has to outlive the dialog.
    const std::string stored = record.userSoundtrackPath;
    QVERIFY(!stored.empty());
    QVERIFY(stored.find(' ') == std::string::npos);
    // The short form is spelled differently from the typed path, so the check asks whether both
    // lead to the same file.
    QVERIFY(fs::equivalent(stored, song));
    QCOMPARE(ReadWholeFile(Files().record), Int32(1) + Int32(0) + Path256(stored));
    QCOMPARE(ReadWholeFile(Files().configuration),
             "g_mute 1\ng_play_original_soundtrack 0\ng_user_soundtrack_path " + stored + "\n");
  }

  void screensaverOkWritesTheSelections() {
    char names[kResolutionCount][256];
    FillResolutionNames(names);
    // All fields start at zero, which is why the expected lines hold mute 0, original soundtrack 0
    // and an empty path although the test never sets them.
    SScreensaverSettings record{};
    CScreensaverSettingsDialog dialog(record, names, Files());
    // Index 3 is 640x480 in the names, as the first configuration line below confirms.
    Widget<QComboBox>(dialog, kIdResolution)->setCurrentIndex(3);
    Widget<QComboBox>(dialog, kIdColourDepth)->setCurrentIndex(1);
    Widget<QComboBox>(dialog, kIdExitOn)->setCurrentIndex(1);
    Widget<QCheckBox>(dialog, kIdShowCursor)->setChecked(true);
    QTest::mouseClick(Widget<QPushButton>(dialog, kIdOk), Qt::LeftButton);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(record.resolution, 3);
    // Checked in the record because the configuration has no line for the cursor.
    QCOMPARE(int(record.showCursor), 1);
    QCOMPARE(ReadWholeFile(Files().configuration),
             std::string("v_resolutin 640x480\nv_bpp 32\ng_mute 0\ng_play_original_soundtrack 0\n"
                         "g_user_soundtrack_path \ng_screensaver_exist_on 1"));
  }

  void aPathThatDoesNotExistIsStoredEmpty() {
    SWallpaperSettings record{};
    // The record starts with a path that exists, so the empty result shows that OK cleared the old
    // value and did not just leave it.
    const std::string song = MakeSong("kept.mp3");
    StorePathFromEditText(song, record.userSoundtrackPath);
    CWallpaperSettingsDialog dialog(record, Files());
    Widget<QLineEdit>(dialog, kIdSoundtrackPath)->setText(QString::fromStdString(m_dir / "not there.mp3"));
    QTest::mouseClick(Widget<QPushButton>(dialog, kIdOk), Qt::LeftButton);
    QCOMPARE(std::string(record.userSoundtrackPath), std::string());
    // The missing song does not stop the write: the record file is still made, with an empty path.
    QCOMPARE(ReadWholeFile(Files().record), Int32(0) + Int32(0) + Path256(""));
  }

  void cancelAndCloseWriteNothing() {
    SWallpaperSettings record{};
    record.playOriginal = 1;
    {
      CWallpaperSettingsDialog dialog(record, Files());
      // Mute is changed before each way out, so a wrongly stored choice would show as 1 in the
      // record at the end.
      Widget<QCheckBox>(dialog, kIdMute)->setChecked(true);
      QTest::mouseClick(Widget<QPushButton>(dialog, kIdCancel), Qt::LeftButton);
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    {
      CWallpaperSettingsDialog dialog(record, Files());
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      Widget<QCheckBox>(dialog, kIdMute)->setChecked(true);
      QTest::keyClick(&dialog, Qt::Key_Escape);
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
      // Escape has hidden the dialog, so it is shown again to give close() a visible window to act
      // on.
      dialog.show();
      QVERIFY(dialog.close());
    }
    {
      // Return on the focused Cancel button presses Cancel, not the default OK.
      CWallpaperSettingsDialog dialog(record, Files());
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      Widget<QCheckBox>(dialog, kIdMute)->setChecked(true);
      QPushButton* cancel = Widget<QPushButton>(dialog, kIdCancel);
      cancel->setFocus();
      QTest::keyClick(cancel, Qt::Key_Return);
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
      // Rejected is also the result of a dialog that has not finished yet, so being hidden is what
      // proves that Return dismissed it.
      QVERIFY(dialog.isHidden());
    }
    // The three dialogs shared this record, and none may have touched it or the files.
    QCOMPARE(record.mute, 0);
    QVERIFY(!fs::exists(Files().record));
    QVERIFY(!fs::exists(Files().configuration));
  }

  // Browse starts at the edit's text and shows the choice in its long form;
  // a cancelled choice keeps the text.
  void browseAndHelp() {
    SWallpaperSettings record{};
    CWallpaperSettingsDialog dialog(record, Files());
    QLineEdit* edit = Widget<QLineEdit>(dialog, kIdSoundtrackPath);
    edit->setText(QStringLiteral("/start/here.mp3"));
    std::string askedAt;
    // The chooser below holds this variable by reference, so resetting it later turns the same
    // chooser into a cancelled one.
    std::optional<std::string> answer = "/music/a b.mp3";
    // Takes the place of the real file dialog, which would wait for a user. It notes the starting
    // path and checks the owner.
    dialog.SetFileChooser([&](QWidget* owner, const SOpenFileRequest& request) {
      askedAt = request.initialPath;
      if (owner != &dialog) qFatal("the file dialog must belong to the settings dialog");
      return answer;
    });
    QTest::mouseClick(Widget<QPushButton>(dialog, kIdBrowse), Qt::LeftButton);
    QCOMPARE(askedAt, std::string("/start/here.mp3"));
    QCOMPARE(edit->text(), QStringLiteral("/music/a b.mp3"));
    answer.reset();
    QTest::mouseClick(Widget<QPushButton>(dialog, kIdBrowse), Qt::LeftButton);
    QCOMPARE(edit->text(), QStringLiteral("/music/a b.mp3"));

    // Set before Help is pressed because the document's path is built below this folder. The help
    // file itself is not created; only the path given to the opener is compared.
    qputenv("TAVRIN_SYSTEM_DIR", QByteArray::fromStdString(m_dir.Str()));
    std::string opened;
    dialog.SetDocumentOpener([&](const std::string& path) {
      opened = path;
      return true;
    });
    QTest::mouseClick(Widget<QPushButton>(dialog, kIdHelp), Qt::LeftButton);
    QCOMPARE(opened, m_dir / "Tavrin/Help/aw_help.html");
    // Neither Browse nor Help may save; the chosen path stays in the edit until OK.
    QVERIFY(!fs::exists(Files().record));
  }

  // Controls sit where their dialog units put them with the base units of
  // the dialog's font, and the dialog is as large as its template.
  void controlsFollowTheDialogUnits() {
    // The second font has the same family at 16 points, so positions that ignored the font would
    // fail in one of the two rounds.
    for (const QFont& font : {DialogFont(), QFont(DialogFont().family(), 16)}) {
      // Must come before the dialog is built, so that the dialog is laid out with this font.
      qApp->setFont(font);
      SWallpaperSettings record{};
      CWallpaperSettingsDialog dialog(record, Files());
      const QFontMetrics metrics(font);
      // The alphabet's width is divided by 26 and then halved with rounding up: a width of 390
      // gives 15, then 16 / 2 = 8.
      const int averageWidth =
          (metrics.horizontalAdvance(QString::fromLatin1(kBaseUnitAlphabet)) / 26 + 1) / 2;
      QCOMPARE(dialog.BaseUnits().x, averageWidth);
      QCOMPARE(dialog.BaseUnits().y, metrics.height());
      const SDialogBaseUnits u = dialog.BaseUnits();
      // Horizontal units are quarters of the base width and vertical units eighths of the base
      // height. With base units 8 and 16, the soundtrack edit at 12, 16, 96, 13 lands at 24, 32
      // and measures 192 by 26 pixels. A failed comparison leaves only this lambda, so the checks
      // after it still run.
      auto expect = [&](int id, int x, int y, int w, int h) {
        const QRect place = dialog.Control(id)->geometry();
        QCOMPARE(place, QRect(MulDivRound(x, u.x, 4), MulDivRound(y, u.y, 8), MulDivRound(w, u.x, 4),
                              MulDivRound(h, u.y, 8)));
      };
      expect(kIdSoundtrackPath, 12, 16, 96, 13);
      expect(kIdMute, 113, 43, 32, 10);
      expect(kIdCancel, 228, 65, 50, 14);
      QCOMPARE(dialog.size(), QSize(MulDivRound(285, u.x, 4), MulDivRound(86, u.y, 8)));
      // The picture fills its control.
      const QLabel* picture = qobject_cast<QLabel*>(dialog.Controls().back());
      // The picture is taken by position, as the last control, so a control added after it in the
      // template would break this check.
      QVERIFY(picture);
      // Compared in device-independent pixels, since a pixmap on a scaled screen holds more pixels
      // than the label's size.
      QCOMPARE(picture->pixmap().deviceIndependentSize().toSize(), picture->size());
    }
    // The font belongs to the application and would otherwise carry over into the tests that
    // follow.
    qApp->setFont(DialogFont());
  }

  // The controls are made in the template's order, so tab order and
  // identifiers match it.
  void controlsFollowTheTemplateOrder() {
    char names[kResolutionCount][256];
    FillResolutionNames(names);
    SScreensaverSettings record{};
    CScreensaverSettingsDialog dialog(record, names, Files());
    const SDialogTemplate& t = ScreensaverDialogTemplate();
    // Equal sizes come first because the loop uses one index for both lists.
    QCOMPARE(dialog.Controls().size(), t.controls.size());
    for (size_t i = 0; i < t.controls.size(); ++i) {
      const SDialogControl& c = t.controls[i];
      QWidget* w = dialog.Controls()[i];
      if (c.kind == EControlKind::GroupBox) QCOMPARE(qobject_cast<QGroupBox*>(w)->title(), QString(c.text));
      // Controls with the static identifier are left out of the lookup and compared by position
      // alone.
      if (c.id != kIdStatic) QCOMPARE(dialog.Control(c.id), w);
    }
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Showing the dialog puts the focus on the resolution list, which is where the Tab steps below
    // begin.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Widget<QComboBox>(dialog, kIdResolution)));
    // Each Tab goes to whichever widget has the focus, so one wrong step also throws off those
    // after it.
    for (int id : {kIdColourDepth, kIdSoundtrackPath, kIdBrowse}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), dialog.Control(id));
    }
  }
};

// Supplies main with the application object that widgets need and runs the slots above. The moc
// file is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(SettingsDialogWidgetsTest)
#include "test_settings_dialog_widgets.moc"
