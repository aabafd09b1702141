/*
 * Turns the toolkit-free dialog templates into Qt widgets and carries values between those widgets
 * and the settings records. The base constructor measures the font, and Build makes one widget per
 * template control, keeping those with an identifier of their own in m_byId. The derived
 * constructors then fill the finished widgets from a view of the record, so they depend on Build
 * having run. Pressing OK goes the other way: Store reads the widgets into a view and passes it on
 * to be written before the dialog closes.
 */
#include "player/dialogs/SettingsDialog.h"

#include <qdrawutil.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <cstring>

#include "os/Launch.h"

namespace {

QString FromText(const char* text) {
  return QString::fromUtf8(text);
}

QRect ToRect(const SPixelRect& r) {
  return QRect(r.x, r.y, r.width, r.height);
}

// The theme's picture at the given logical size, drawn from the picture made
// for twice the control's size on screens of more than one device pixel per
// logical one. It fills the control and is cut evenly where its proportions
// differ from the control's.
QPixmap ThemePicture(const QSize& size, qreal pixelRatio) {
  // The larger picture is taken for any ratio above 1, so a ratio of 1.25 scales it down rather
  // than stretching the small one.
  const QImage source(pixelRatio > 1.0 ? QStringLiteral(":/bitmaps/theme@2x.png")
                                       : QStringLiteral(":/bitmaps/theme.png"));
  // From here on sizes are physical pixels: a width of 100 at ratio 1.5 gives a pixmap 150 wide.
  const QSize pixels = (QSizeF(size) * pixelRatio).toSize();
  QPixmap picture(pixels);
  // Black is what remains visible when the picture cannot be loaded.
  picture.fill(Qt::black);
  if (!source.isNull() && !pixels.isEmpty()) {
    // The part of the source with the control's proportions, in its middle.
    QSizeF part = QSizeF(pixels).scaled(QSizeF(source.size()), Qt::KeepAspectRatio);
    // For a 100x50 target and a 200x200 source, part is 200x100 and starts at y = 50, so 50 rows
    // are cut at the top and 50 at the bottom.
    const QRectF from(QPointF((source.width() - part.width()) / 2, (source.height() - part.height()) / 2),
                      part);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), source, from);
  }
  // The ratio is set only after painting. Set earlier, it would make the painter count in logical
  // units, and the target rectangle, given in physical pixels, would be drawn too large.
  picture.setDevicePixelRatio(pixelRatio);
  return picture;
}

// A group box drawn as the dialogs were designed: an etched frame with its
// top line through the middle of the title, which starts one
// average character in and hides the line behind it.
class CGroupFrame : public QGroupBox {
 public:
  CGroupFrame(const QString& title, int indent, QWidget* parent)
      : QGroupBox(title, parent), m_indent(indent) {
    // Keeps the frame out of the tab chain, since Build skips widgets that take no focus.
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // With a font 15 pixels high the line lies at y = 7, and the frame takes the height left below
    // that.
    const int lineY = metrics.height() / 2;
    // An etched line, the frame every style draws for a sunken box.
    qDrawShadeRect(&painter, QRect(0, lineY, width(), height() - lineY), palette(), true, 1, 0);
    const int gap = 2;
    const QRect text(m_indent, 0, metrics.horizontalAdvance(title()) + 2 * gap, metrics.height());
    // The fill must come after the frame and before the text: it wipes out the line behind the
    // title, with 2 pixels to spare on either side.
    painter.fillRect(text, palette().color(backgroundRole()));
    style()->drawItemText(&painter, text, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                          title(), QPalette::WindowText);
  }

 private:
  int m_indent;
};

}  // namespace

// Returns nothing when the user cancels, which Qt reports as an empty name. The preselected filter
// has to be the same string as its entry in the joined list, so it is taken from filters; an index
// outside the list leaves the choice to Qt.
std::optional<std::string> ChooseFileWithDialog(QWidget* owner, const SOpenFileRequest& request) {
  QStringList filters;
  for (const SFileFilter& filter : request.filters) filters << QString::fromStdString(FilterText(filter));
  QString selected = request.selectedFilter >= 0 && request.selectedFilter < filters.size()
                         ? filters[request.selectedFilter]
                         : QString();
  const QString chosen = QFileDialog::getOpenFileName(
      owner, QString::fromStdString(request.title), QString::fromStdString(request.initialPath),
      filters.join(QStringLiteral(";;")), &selected, QFileDialog::ReadOnly);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

// Both the font the controls use and the one they are measured with, so that texts fit the places
// computed for them.
QFont DialogFont() {
  return QApplication::font();
}

// An alphabet 338 pixels wide gives 338 / 26 = 13, halved and rounded up to a horizontal unit of
// 7.
SDialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  return BaseUnitsOfFont(metrics.horizontalAdvance(QString::fromLatin1(kBaseUnitAlphabet)), metrics.height());
}

// The order matters: the font has to be set before it is measured, and Build places every control
// with the units measured here. The controls still hold no settings when this constructor ends.
CSettingsDialog::CSettingsDialog(const SDialogTemplate& dialog, const char* helpName, QWidget* parent)
    : QDialog(parent), m_helpName(helpName), m_opener(os::OpenDocument) {
  setWindowTitle(FromText(dialog.title));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFont(DialogFont());
  m_units = BaseUnitsOf(font());
  Build(dialog);
}

// Widgets with the shared static identifier go only into m_ordered. In m_byId they would overwrite
// one another, and a lookup would find just the last.
void CSettingsDialog::Build(const SDialogTemplate& dialog) {
  for (const SDialogControl& control : dialog.controls) {
    QWidget* widget = MakeControl(control);
    m_ordered.push_back(widget);
    if (control.id != kIdStatic) m_byId[control.id] = widget;
  }
  // Group boxes only frame the controls placed over them.
  for (QWidget* widget : m_ordered)
    if (qobject_cast<QGroupBox*>(widget)) widget->lower();
  // The tab order is the identifier order of the template.
  QWidget* previous = nullptr;
  // Links each focusable widget to the one before it. Frames and picture labels take no focus and
  // are passed over without breaking the chain.
  for (QWidget* widget : m_ordered) {
    if (widget->focusPolicy() == Qt::NoFocus) continue;
    if (previous) setTabOrder(previous, widget);
    previous = widget;
  }
  setFixedSize(ToRect(ClientRect(m_units, dialog)).size());
}

// The kind decides which widget is made and the identifier decides what a click does. The new
// widget belongs to the dialog as its parent, which deletes it.
QWidget* CSettingsDialog::MakeControl(const SDialogControl& control) {
  const QString text = FromText(control.text);
  QRect place = ToRect(ControlRect(m_units, control));
  QWidget* widget = nullptr;
  switch (control.kind) {
    case EControlKind::GroupBox:
      widget = new CGroupFrame(text, m_units.x, this);
      break;
    case EControlKind::Edit:
      widget = new QLineEdit(this);
      break;
    case EControlKind::PushButton:
    case EControlKind::DefaultPushButton: {
      // A push button that has the focus takes Return itself; otherwise
      // Return presses the default button.
      auto* button = new QPushButton(text, this);
      button->setAutoDefault(true);
      button->setDefault(control.kind == EControlKind::DefaultPushButton);
      widget = button;
      break;
    }
    case EControlKind::RadioButton:
      widget = new QRadioButton(text, this);
      break;
    case EControlKind::CheckBox:
      widget = new QCheckBox(text, this);
      break;
    case EControlKind::DropDownList: {
      auto* combo = new QComboBox(this);
      combo->setEditable(false);
      // The template's height holds the opened list; the closed box is as
      // high as the style makes it for the font.
      const int boxHeight = combo->sizeHint().height();
      const int listHeight = place.height() - boxHeight;
      const int rowHeight = QFontMetrics(font()).height() + 2;
      // A template height of 100 with a closed box of 24 leaves 76 for the list, which at 17 per
      // row shows 4 rows. The inner limit prevents a division by zero, and the outer one keeps at
      // least one row when the template leaves no room.
      combo->setMaxVisibleItems(std::max(1, listHeight / std::max(1, rowHeight)));
      place.setHeight(boxHeight);
      widget = combo;
      break;
    }
    case EControlKind::Bitmap: {
      auto* label = new QLabel(this);
      // The picture is made for the control's exact size at the screen's ratio, so the label has
      // nothing left to scale.
      label->setPixmap(ThemePicture(place.size(), devicePixelRatioF()));
      label->setScaledContents(false);
      widget = label;
      break;
    }
  }
  widget->setGeometry(place);
  // Gives a widget a name it can be found by, such as "control1012" for Browse.
  if (control.id != kIdStatic) widget->setObjectName(QStringLiteral("control%1").arg(control.id));
  // The casts below rely on the templates using these four identifiers for push buttons only.
  switch (control.id) {
    case kIdOk:
      // Values are read while the dialog is still open, and accept follows whatever Store
      // achieved. Cancel goes straight to reject and never calls Store.
      connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this, [this] {
        Store();
        accept();
      });
      break;
    case kIdCancel:
      connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this, &QDialog::reject);
      break;
    case kIdHelp:
      connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this, [this] { Help(); });
      break;
    case kIdBrowse:
      connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this, [this] { Browse(); });
      break;
    default:
      break;
  }
  return widget;
}

// Gives nullptr for an identifier the template lacks, and for kIdStatic, which is never entered in
// the map.
QWidget* CSettingsDialog::Control(int id) const {
  const auto found = m_byId.find(id);
  return found == m_byId.end() ? nullptr : found->second;
}

// Also nullptr when the control exists but is not a drop-down list.
QComboBox* CSettingsDialog::Combo(int id) const {
  return qobject_cast<QComboBox*>(Control(id));
}

QCheckBox* CSettingsDialog::Check(int id) const {
  return qobject_cast<QCheckBox*>(Control(id));
}

// Expects the template to hold controls 1006, 1009 and 1011 in their proper kinds. Only the first
// radio button is read, because Qt keeps the two exclusive under their common parent: ticking 1010
// clears 1009.
SSoundView CSettingsDialog::ReadSound() const {
  SSoundView sound;
  sound.playOriginal = qobject_cast<QRadioButton*>(Control(kIdOriginalSoundtrack))->isChecked();
  sound.mute = Check(kIdMute)->isChecked();
  sound.path = qobject_cast<QLineEdit*>(Control(kIdSoundtrackPath))->text().toStdString();
  return sound;
}

// Sets both radio buttons, since a new dialog starts with neither ticked and clearing one would
// not tick the other.
void CSettingsDialog::ShowSound(const SSoundView& sound) {
  qobject_cast<QRadioButton*>(Control(kIdOriginalSoundtrack))->setChecked(sound.playOriginal);
  qobject_cast<QRadioButton*>(Control(kIdUserSoundtrack))->setChecked(!sound.playOriginal);
  Check(kIdMute)->setChecked(sound.mute);
  qobject_cast<QLineEdit*>(Control(kIdSoundtrackPath))->setText(QString::fromStdString(sound.path));
}

// The chosen path goes only into the edit, so it reaches the record on OK and is dropped on
// Cancel. Cancelling the file dialog leaves the text as it was.
void CSettingsDialog::Browse() {
  auto* edit = qobject_cast<QLineEdit*>(Control(kIdSoundtrackPath));
  const std::optional<std::string> chosen =
      m_chooser(this, SoundtrackOpenRequest(edit->text().toStdString()));
  if (chosen) edit->setText(QString::fromStdString(*chosen));
}

// The warning names the path that was tried, which may be the ".html" page instead of the ".chm"
// document.
void CSettingsDialog::Help() {
  const std::string path = HelpDocumentPath(m_helpName);
  if (!m_opener(path))
    QMessageBox::warning(
        this, windowTitle(),
        tr("The help could not be opened: no program opens %1.").arg(QString::fromStdString(path)));
}

CWallpaperSettingsDialog::CWallpaperSettingsDialog(SWallpaperSettings& record, SSettingsFiles files,
                                                   QWidget* parent)
    : CSettingsDialog(WallpaperDialogTemplate(), kWallpaperHelpName, parent),
      m_record(record),
      m_files(std::move(files)) {
  ShowSound(ViewOfRecord(m_record).sound);
}

// The result is not used, so a failed write does not keep the dialog open.
void CWallpaperSettingsDialog::Store() {
  AcceptWallpaperDialog(SWallpaperView{ReadSound()}, m_record, m_files);
}

// The names table is held by reference and read again in Store, so it must outlive the dialog.
CScreensaverSettingsDialog::CScreensaverSettingsDialog(SScreensaverSettings& record,
                                                       const char (&names)[kResolutionCount][256],
                                                       SSettingsFiles files, QWidget* parent)
    : CSettingsDialog(ScreensaverDialogTemplate(), kScreensaverHelpName, parent),
      m_record(record),
      m_names(names),
      m_files(std::move(files)) {
  // The lists are filled before a position is chosen, because an empty list has no entry to
  // select. Entries are added in table order, which makes a list position equal to the stored
  // index. The length limit of 256 stops at the end of a name's buffer even when it holds no
  // terminator.
  for (const auto& name : m_names)
    Combo(kIdResolution)->addItem(QString::fromUtf8(name, int(strnlen(name, 256))));
  for (const std::string& name : ColourDepthNames())
    Combo(kIdColourDepth)->addItem(QString::fromStdString(name));
  for (const std::string& name : ExitOnNames()) Combo(kIdExitOn)->addItem(QString::fromStdString(name));
  const SScreensaverView view = ViewOfRecord(m_record);
  Combo(kIdResolution)->setCurrentIndex(view.resolution);
  Combo(kIdColourDepth)->setCurrentIndex(view.colourDepth);
  Combo(kIdExitOn)->setCurrentIndex(view.exitOn);
  Check(kIdShowCursor)->setChecked(view.showCursor);
  ShowSound(view.sound);
}

// Builds a complete view from the widgets, with list positions used directly as indices; a list
// with nothing selected gives -1. The names go along because the configuration file stores the
// resolution as text, "800x600" for position 4.
void CScreensaverSettingsDialog::Store() {
  SScreensaverView view;
  view.resolution = Combo(kIdResolution)->currentIndex();
  view.colourDepth = Combo(kIdColourDepth)->currentIndex();
  view.exitOn = Combo(kIdExitOn)->currentIndex();
  view.showCursor = Check(kIdShowCursor)->isChecked();
  view.sound = ReadSound();
  AcceptScreensaverDialog(view, m_record, m_names, m_files);
}
