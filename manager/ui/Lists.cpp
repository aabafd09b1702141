// The product and news lists with their panels, and the rate pop-up.
#include "manager/ui/Lists.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QImageReader>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include "manager/ui/Pictures.h"
#include "os/Launch.h"
#include "os/WindowMessages.h"

namespace ui {

namespace {

// Shows products and news as scrolled columns of equal panels, and asks for a star rating.
// CPanelList keeps the panels on a content widget; a wheel turn, a scroll bar step or a drag
// changes m_scroll, and MoveContent then shifts the content to match. Product and news panels are
// created empty and get their data through SetEntry, which has to run before their clicks mean
// anything. A product panel turns a click into a call on the shell, keyed by control id, and posts
// a message to the main window when marks or lists must be read again.
void WhiteBackground(QWidget* widget) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::white);
  widget->setPalette(palette);
}

// A panel's look: a black frame around a white rectangle.
void PanelFrame(QFrame* frame) {
  frame->setFrameShape(QFrame::Box);
  frame->setLineWidth(1);
  WhiteBackground(frame);
}

}  // namespace

// The content widget is created before the scroll bar, so the bar stacks above it. The handlers
// below keep two positions equal: the bar's value and m_scroll, which is the one that MoveContent
// obeys.
CPanelList::CPanelList(QWidget* parent, const SListGeometry& geometry, QSize panelSize)
    : QWidget(parent), m_geometry(geometry), m_panel(panelSize) {
  WhiteBackground(this);
  m_content = new QWidget(this);
  WhiteBackground(m_content);
  m_scrollBar = new QScrollBar(Qt::Vertical, this);
  m_scrollBar->hide();
  QObject::connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
    // wheelEvent moves m_scroll first and the bar second; the signal then arrives with equal
    // values and must not be applied again. A drag arrives with a new value and passes on as a
    // thumb move.
    if (value == m_scroll.Position()) return;
    m_scroll.Apply(CListScroll::EAction::Thumb, value);
    MoveContent();
  });
  QObject::connect(m_scrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
    // The scroll bar's own steps are replaced by the list's.
    CListScroll::EAction step = CListScroll::EAction::EndScroll;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd:
        step = CListScroll::EAction::LineDown;
        break;
      case QAbstractSlider::SliderSingleStepSub:
        step = CListScroll::EAction::LineUp;
        break;
      case QAbstractSlider::SliderPageStepAdd:
        step = CListScroll::EAction::PageDown;
        break;
      case QAbstractSlider::SliderPageStepSub:
        step = CListScroll::EAction::PageUp;
        break;
      // A drag needs no step here: its new value comes through valueChanged above.
      case QAbstractSlider::SliderMove:
        return;
      // Other actions, such as a jump to either end, go to m_scroll as EndScroll.
      default:
        break;
    }
    m_scroll.Apply(step);
    // Qt emits actionTriggered after it has moved the slider position but before it takes that
    // position as the value. Overwriting the position here makes the bar adopt the list's step
    // instead of its own.
    m_scrollBar->setSliderPosition(m_scroll.Position());
    MoveContent();
  });
  SetPanels({});
}

// Replaces the whole set: the old panels are deleted, the new ones laid out and shown. The list
// owns the panels from here on, so a caller must not keep pointers to earlier ones. An empty
// vector is valid and is how the constructor sets the first sizes.
void CPanelList::SetPanels(const std::vector<QWidget*>& panels) {
  for (QWidget* panel : m_panels) delete panel;
  m_panels = panels;
  const int n = PanelCount();
  const SListSize size = ContentSize(m_geometry, n, m_panel.width(), m_panel.height(), ScrollBarWidth());
  // The 10 extra pixels are the margins: each panel starts at x = 5 and leaves 5 on its right.
  m_content->setGeometry(0, 0, m_panel.width() + 10, size.height);
  for (int i = 0; i < n; ++i) {
    m_panels[static_cast<size_t>(i)]->setGeometry(5, PanelTop(m_geometry, i, m_panel.height()),
                                                  m_panel.width(), m_panel.height());
    // Qt leaves a child hidden when it is added to a parent that is already visible, so each panel
    // is shown explicitly.
    m_panels[static_cast<size_t>(i)]->show();
  }
  m_scrollBar->setVisible(size.scrolls);
  // The width follows the new content, while a height that is already set is kept; the full
  // content height serves just when there is none.
  resize(size.width, height() > 0 ? height() : size.height);
  m_scroll.Resize(size.height, height());
  MoveContent();
}

int CPanelList::ScrollBarWidth() const {
  return style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// The list starts one pixel right of the anchor's left and one below its bottom. With the anchor's
// left at 30, its bottom at 50 and a size of 200 x 100, the list lies at (31, 51) and the frame at
// (30, 50) with 202 x 103. That leaves one pixel of frame at each side and one free row above the
// frame's lower edge. A null frame is skipped.
void CPanelList::Place(const QRect& anchor, QWidget* frame) {
  const SListSize size =
      PlacedSize(m_geometry, PanelCount(), m_panel.width(), m_panel.height(), ScrollBarWidth());
  setGeometry(anchor.left() + 1, anchor.bottom() + 1, size.width, size.height);
  if (frame) {
    frame->setGeometry(anchor.left(), anchor.bottom(), size.width + 2, size.height + 3);
    frame->show();
    // The frame covers the list's whole area, so it must lie beneath the list.
    frame->lower();
  }
  show();
}

// m_scroll is resized before the bar is set up, because the bar's range and single step are read
// from it.
void CPanelList::resizeEvent(QResizeEvent*) {
  const int content = m_content->height();
  m_scrollBar->setGeometry(width() - ScrollBarWidth(), 0, ScrollBarWidth(), height());
  m_scroll.Resize(content, height());
  m_scrollBar->setRange(0, m_scroll.Range());
  m_scrollBar->setPageStep(height());
  m_scrollBar->setSingleStep(m_scroll.LineStep());
  // A resize takes the list back to its top. A bar that stood elsewhere emits valueChanged, which
  // hands the 0 on to m_scroll.
  m_scrollBar->setValue(0);
  MoveContent();
}

void CPanelList::wheelEvent(QWheelEvent* event) {
  // Accepted even when nothing scrolls, so the wheel turn does not travel on to the parent.
  event->accept();
  if (PanelCount() <= m_geometry.visibleItems) return;
  const int delta = event->angleDelta().y();
  if (delta == 0) return;
  m_scroll.Wheel(delta);
  // m_scroll already holds the new position, so the valueChanged handler returns at once and the
  // move is made below.
  m_scrollBar->setValue(m_scroll.Position());
  MoveContent();
}

void CPanelList::MoveContent() {
  m_content->move(0, -m_scroll.Position());
}

// Static, so that the main window can size a list before any panel exists.
QSize CProductPanel::SizeFor(const SDialogUnits& units) {
  return QSize(units.X(182), units.Y(32));
}

CProductPanel::CProductPanel(QWidget* parent, CTavrinShell& shell, const SDialogUnits& units)
    : QFrame(parent), m_shell(shell) {
  PanelFrame(this);
  resize(SizeFor(units));
  // The control id serves three uses: it selects the tooltip, becomes the object name (1014 gives
  // "1014") and tells Clicked what was pressed. The click handlers copy it, since they outlive
  // this constructor.
  auto picture = [&](int id, int x, int y, int w, int h) {
    auto* control = new CPicture(this);
    PlaceInUnits(control, units, x, y, w, h);
    control->setToolTip(PanelTooltip(id));
    control->setObjectName(QString::number(id));
    control->OnClick([this, id] { Clicked(id); });
    return control;
  };
  auto button = [&](int id, const char* text, int x, int y, int w, int h) {
    QPushButton* control = FlatButton(text, this);
    PlaceInUnits(control, units, x, y, w, h);
    control->setToolTip(PanelTooltip(id));
    control->setObjectName(QString::number(id));
    QObject::connect(control, &QPushButton::clicked, this, [this, id] { Clicked(id); });
    return control;
  };
  m_icon = picture(1014, 2, 1, 32, 30);
  m_title = Text("", this);
  PlaceInUnits(m_title, units, 37, 5, 76, 10);
  m_rating = picture(1052, 115, 4, 15, 10);
  m_setDefault = picture(1018, 132, 4, 11, 10);
  m_configure = picture(1017, 144, 4, 11, 10);
  m_rate = picture(1016, 156, 4, 11, 10);
  m_uninstall = picture(1015, 168, 4, 11, 10);
  m_more = button(1007, "More...", 36, 18, 33, 12);
  m_download = button(1008, "Download", 71, 18, 42, 12);
  m_update = button(1010, "Update", 146, 18, 33, 12);
}

// Reads the installed state once and keeps it in m_installed, which the buttons, the pictures and
// Clicked all follow. An install or uninstall therefore shows after the next SetEntry. Download is
// enabled exactly when Update is not.
void CProductPanel::SetEntry(const SListedProduct& entry) {
  m_entry = entry;
  m_title->setText(QString::fromLocal8Bit(PanelTitle(entry.title, entry.version).c_str()));
  m_installed = m_shell.Data().IsInstalled(entry.productId);
  m_more->setEnabled(true);
  m_download->setEnabled(!m_installed);
  m_update->setEnabled(m_installed);
  QImageReader reader(QString::fromLocal8Bit(m_shell.Data().IconPath(entry.productId)));
  m_icon->SetImage(reader.read());  // no picture when it cannot be read
  // The default flag is passed as false because the setDefault picture of this result is not used;
  // UpdateDefaultMarker chooses that one.
  const SPanelPictures pictures = PicturesFor(m_installed, false, entry.rating);
  m_configure->SetPicture(pictures.configure);
  m_rate->SetPicture(pictures.rate);
  m_uninstall->SetPicture(pictures.uninstall);
  m_rating->SetPicture(pictures.rating);
  UpdateDefaultMarker();
}

// Changes the default mark alone, so the main window can call it on existing panels when the
// defaults change, without building the list again.
void CProductPanel::UpdateDefaultMarker() {
  const CManagerData& store = m_shell.Data();
  const bool isDefault = IsCurrentDefault(m_entry, store.CurrentScreensaver(), store.CurrentWallpaper());
  m_setDefault->SetPicture(PicturesFor(m_installed, isDefault, m_entry.rating).setDefault);
  update();
}

// Gives nullptr for an unknown id and for the ids of the push buttons, which ButtonOf knows.
CPicture* CProductPanel::PictureOf(int controlId) const {
  switch (controlId) {
    case 1014:
      return m_icon;
    case 1052:
      return m_rating;
    case 1018:
      return m_setDefault;
    case 1017:
      return m_configure;
    case 1016:
      return m_rate;
    case 1015:
      return m_uninstall;
    default:
      return nullptr;
  }
}

QPushButton* CProductPanel::ButtonOf(int controlId) const {
  switch (controlId) {
    case 1007:
      return m_more;
    case 1008:
      return m_download;
    case 1010:
      return m_update;
    default:
      return nullptr;
  }
}

QString CProductPanel::TitleText() const {
  return m_title->text();
}

// The first switch holds what has its own condition: the description opens for any product,
// Download needs one that is not installed and Update one that is. The rest requires an installed
// product. The rating picture, 1052, matches no case in either switch and so does nothing.
void CProductPanel::Clicked(int controlId) {
  CProductActions& actions = m_shell.Actions();
  const int32_t id = m_entry.productId;
  switch (controlId) {
    case 1014:
    case 1007:
      actions.ViewDescription(id);
      return;
    case 1008:
      if (!m_installed) actions.Download(id);
      return;
    case 1010:
      if (m_installed) actions.Update(id, m_entry.version);
      return;
    default:
      break;
  }
  if (!m_installed) return;  // the grey pictures do nothing
  switch (controlId) {
    case 1018:
      actions.SetDefault(id);
      os::PostWindowMessage(kMainWindowTitle, kMessageDetectDefaults);
      return;
    case 1017:
      actions.Configure(id);
      return;
    case 1016: {
      // exec() returns after a star box was clicked, so the vote sent below is 1 to 5.
      CRateDialog rate(window(), DialogUnitsOf(font()));
      rate.exec();
      m_shell.Loader().SendVote(id, rate.Rating());
      // The refresh ends in ShowTab, which deletes this panel when it builds the product list
      // again. Nothing of the panel may be used after that.
      os::PostWindowMessage(kMainWindowTitle, kMessageRefresh);
      return;
    }
    case 1015:
      actions.Uninstall(id);
      return;
    default:
      return;
  }
}

QSize CNewsPanel::SizeFor(const SDialogUnits& units) {
  return QSize(units.X(182), units.Y(67));
}

CNewsPanel::CNewsPanel(QWidget* parent, CTavrinShell& shell, const SDialogUnits& units)
    : QFrame(parent), m_shell(shell) {
  PanelFrame(this);
  resize(SizeFor(units));
  // The text is created before the date and both start at (4, 2), so the date stacks above the
  // text's first line.
  m_text = Text("", this);
  m_text->setWordWrap(true);
  m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Without this QLabel would guess the format, and news text that looks like markup would be
  // rendered instead of shown as written.
  m_text->setTextFormat(Qt::PlainText);
  PlaceInUnits(m_text, units, 4, 2, 173, 48);
  m_date = Text("", this, QColor(56, 92, 144));
  m_date->setTextFormat(Qt::PlainText);
  PlaceInUnits(m_date, units, 4, 2, 38, 8);
  m_more = FlatButton("More...", this);
  PlaceInUnits(m_more, units, 146, 52, 33, 12);
  QObject::connect(m_more, &QPushButton::clicked, this, [this] {
    // The item is read again by index at the time of the click, so m_index must still point to the
    // news that is shown.
    const SNewsItem item = m_shell.Data().NewsAt(m_index);
    // The link comes from a downloaded file: only web and mail addresses open.
    if (IsOpenableLink(item.link)) os::OpenDocument(item.link);
  });
}

void CNewsPanel::SetEntry(int index) {
  m_index = index;
  const SNewsItem item = m_shell.Data().NewsAt(index);
  m_text->setText(QString::fromLocal8Bit(NewsText(item).c_str()));
  m_date->setText(QString::fromLocal8Bit(NewsDate(item).c_str()));
  // The date keeps its place's width unless the font needs more for it.
  m_date->resize(std::max(m_date->width(), m_date->sizeHint().width()), m_date->height());
  m_more->setEnabled(NewsHasLink(item));
  update();
}

QString CNewsPanel::DateText() const {
  return m_date->text();
}

QString CNewsPanel::BodyText() const {
  return m_text->text();
}

// Box k starts at 2 + (k - 1) * 16 units: 2, 18, 34, 50 and 66. The last one ends at 81, the width
// of the dialog.
CRateDialog::CRateDialog(QWidget* parent, const SDialogUnits& units)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setModal(true);
  setFixedSize(units.X(81), units.Y(16));
  setStyleSheet("CRateDialog { border: 1px solid #555; }");
  const int boxWidth = 15, names[5] = {1050, 1051, 1052, 1053, 1054};
  for (int k = 1; k <= 5; ++k) {
    QPushButton* box = FlatButton("", this);
    box->setCheckable(true);
    box->setObjectName(QString::number(names[k - 1]));
    box->setToolTip(QString("%1x").arg(k));
    PlaceInUnits(box, units, 2 + (k - 1) * (boxWidth + 1), 2, boxWidth, 12);
    const QSize iconSize(box->width() - 6, box->height() - 6);
    box->setIcon(QIcon(Picture(RateBoxPicture(k), iconSize, devicePixelRatioF())));
    box->setIconSize(iconSize);
    QObject::connect(box, &QPushButton::clicked, this, [this, k] {
      for (int other = 1; other <= 5; ++other) m_boxes[other - 1]->setChecked(other == k);
      // Stored before accept(), since closeEvent refuses to close while the rating is still 0.
      m_rating = k;
      accept();
    });
    m_boxes[k - 1] = box;
  }
  // Centred on the screen.
  if (QScreen* screen = QApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
}

void CRateDialog::keyPressEvent(QKeyEvent* event) {
  event->accept();  // Return and Escape choose nothing
}

void CRateDialog::closeEvent(QCloseEvent* event) {
  if (m_rating == 0)
    event->ignore();
  else
    event->accept();
}

}  // namespace ui
