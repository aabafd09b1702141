// The main window.
#include "manager/ui/MainWindow.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "manager/ui/Pictures.h"
#include "os/Http.h"

namespace ui {

namespace {

// Runs the main window: the tabs choose a page, the shell decides what it holds and ShowTab builds
// it. Loads, refreshes and tab changes all end in ShowTab, while a change of defaults updates the
// marks alone. Load wraps the shell's blocking work; as events are still pumped meanwhile,
// m_loading bars a second load and the closing of the window. m_building silences the tab bars'
// signals while the code itself moves them, so that one change builds the page once. The pages
// share one window, whose controls are shown or hidden as the page requires.
QFont HeavyFont(const QFont& base) {
  QFont font = base;
  font.setWeight(QFont::Black);
  return font;
}

// While a load runs the window is painted but takes no input.
void PumpWhileLoading(void*) {
  // Paint events, timers and posted messages still run here, so code of this window can be entered
  // again in the middle of a load.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

CTavrinWindow::CTavrinWindow(CTavrinShell& shell) : QDialog(nullptr), m_shell(shell) {
  setWindowTitle(kMainWindowTitle);
  setWindowIcon(ProgramIcon());
  setFont(DialogFont());
  // Dialog units are derived from the font, so the font must be set first; each position below is
  // scaled by them.
  m_units = DialogUnitsOf(font());
  setFixedSize(m_units.X(222), m_units.Y(334));
  const SDialogUnits& u = m_units;

  // The outer tabs along the top with the pane under them; the inner tabs
  // stand vertically along the pane's left edge.
  m_pane = new QFrame(this);
  static_cast<QFrame*>(m_pane)->setFrameShape(QFrame::StyledPanel);
  m_outer = new QTabBar(this);
  m_outer->setDrawBase(false);
  m_outer->setExpanding(false);
  // The order of the tabs is part of the contract with the shell, which receives their indices as
  // page numbers.
  for (const char* tab : {"News", "Screensavers", "Wallpapers", "Settings"}) m_outer->addTab(tab);
  m_outer->move(0, 0);
  // No layout manages the bar, so it is sized by hand, and this must come before the pane and the
  // inner tabs read its height.
  m_outer->adjustSize();
  // The pane begins one pixel above the bar's lower edge, so the two join. The same pixel is added
  // to the height, which keeps the pane's bottom at exactly Y(310), above the foot buttons at 317.
  m_pane->setGeometry(0, m_outer->height() - 1, u.X(222), u.Y(310) - m_outer->height() + 1);
  m_inner = new QTabBar(this);
  m_inner->setShape(QTabBar::RoundedWest);
  m_inner->setDrawBase(false);
  m_inner->addTab("Installed");
  m_inner->addTab("Try It!");
  m_inner->setTabToolTip(0, "Themes installed on this computer");
  m_inner->setTabToolTip(1, "Themes to download and try");
  m_inner->adjustSize();
  m_inner->move(2, m_outer->height() + u.Y(2));

  m_startupGroup = new QGroupBox("StartUp Random", this);
  PlaceInUnits(m_startupGroup, u, 18, 18, 190, 25);
  m_startupBox = new QCheckBox("Change theme on startup", this);
  PlaceInUnits(m_startupBox, u, 24, 29, 110, 10);
  m_updating = Text("Updating Data Bases...", this);
  m_updating->setFont(HeavyFont(font()));
  PlaceInUnits(m_updating, u, 61, 30, 118, 14);
  m_note1 = Text("Here products appear after uploading,", this);
  m_note1->setFont(HeavyFont(font()));
  PlaceInUnits(m_note1, u, 30, 59, 172, 12);
  m_note2 = Text("look a \"Try It!\" bookmark.", this);
  m_note2->setFont(HeavyFont(font()));
  PlaceInUnits(m_note2, u, 54, 70, 154, 14);
  m_listFrame = new QFrame(this);
  m_listFrame->setFrameShape(QFrame::Box);
  m_listFrame->hide();

  // The Settings page.
  auto group = [&](const char* title, int x, int y, int w, int h) {
    // Each Settings control is also put in m_settingsControls, the list by which ShowTab shows or
    // hides the page as a whole. One left out would appear on the other pages too. The group boxes
    // come before their contents, so the contents stack above them.
    auto* box = new QGroupBox(title, this);
    PlaceInUnits(box, u, x, y, w, h);
    m_settingsControls.push_back(box);
    return box;
  };
  auto label = [&](const char* text, int x, int y) {
    QLabel* control = Text(text, this);
    PlaceInUnits(control, u, x, y, 46, 10);
    m_settingsControls.push_back(control);
  };
  auto line = [&](int x, int y) {
    auto* edit = new QLineEdit(this);
    PlaceInUnits(edit, u, x, y, 118, 12);
    m_settingsControls.push_back(edit);
    return edit;
  };
  auto text = [&](int x, int y) {
    auto* edit = new QPlainTextEdit(this);
    PlaceInUnits(edit, u, x, y, 118, 38);
    m_settingsControls.push_back(edit);
    return edit;
  };
  m_settingsGroups[0] = group("Autorun", 22, 24, 182, 24);
  m_autorunBox = new QCheckBox("Run in tray every launch", this);
  PlaceInUnits(m_autorunBox, u, 28, 33, 95, 10);
  m_settingsControls.push_back(m_autorunBox);
  m_settingsGroups[1] = group("Tell a friend", 22, 53, 182, 105);
  label("From e-mail:", 34, 67);
  label("To e-mail:", 34, 83);
  label("Text:", 34, 100);
  m_friendFrom = line(81, 64);
  m_friendTo = line(81, 80);
  m_friendText = text(81, 96);
  QPushButton* sendFriend = FlatButton("Send", this);
  PlaceInUnits(sendFriend, u, 149, 139, 50, 14);
  m_settingsControls.push_back(sendFriend);
  m_settingsGroups[2] = group("Send your comments", 22, 165, 182, 105);
  label("From e-mail:", 34, 179);
  label("To e-mail:", 34, 195);
  label("Text:", 34, 212);
  m_commentFrom = line(81, 176);
  m_commentTo = line(81, 192);
  // The user cannot edit this address; ShowTab fills it in from the page's data.
  m_commentTo->setEnabled(false);
  m_commentText = text(81, 208);
  QPushButton* sendComment = FlatButton("Send", this);
  PlaceInUnits(sendComment, u, 149, 251, 50, 14);
  m_settingsControls.push_back(sendComment);

  const char* names[4] = {"Help", "About", "Close", "Refresh"};
  const int xs[4] = {15, 61, 107, 164};
  for (int i = 0; i < 4; ++i) {
    m_buttons[i] = FlatButton(names[i], this);
    PlaceInUnits(m_buttons[i], u, xs[i], 317, 43, 14);
  }

  // The lists, created hidden; every switch to their page builds them anew.
  m_products = new CPanelList(this, kProductList, CProductPanel::SizeFor(u));
  m_products->hide();
  m_news = new CPanelList(this, kNewsList, CNewsPanel::SizeFor(u));
  m_news->hide();

  const QString address = QString::fromLocal8Bit(CTavrinShell::UserAddress().c_str());
  m_friendFrom->setText(address);
  m_commentFrom->setText(address);
  m_autorunBox->setChecked(m_shell.Autorun());

  // The signals are connected after the set-up. The first addTab already changes the current tab,
  // and a handler running then would meet lists that do not exist yet.
  QObject::connect(m_outer, &QTabBar::currentChanged, this, [this](int index) { OuterChanged(index); });
  QObject::connect(m_inner, &QTabBar::currentChanged, this, [this](int) {
    if (!m_building) ShowTab(m_outer->currentIndex(), m_inner->currentIndex());
  });
  QObject::connect(m_startupBox, &QCheckBox::clicked, this, [this] {
    // The click has already flipped the box; the state that the shell returns replaces it. The
    // clicked signal is not emitted by setChecked, so this does not call itself.
    m_startupBox->setChecked(m_shell.ToggleStartupOption(m_outer->currentIndex()));
  });
  QObject::connect(m_autorunBox, &QCheckBox::clicked, this, [this](bool checked) {
    m_shell.SetAutorun(checked);
    // Read back from the shell, so the box shows the setting as it now stands rather than the
    // click.
    m_autorunBox->setChecked(m_shell.Autorun());
  });
  QObject::connect(sendFriend, &QPushButton::clicked, this, [this] { SendForm(false); });
  QObject::connect(sendComment, &QPushButton::clicked, this, [this] { SendForm(true); });
  QObject::connect(m_buttons[0], &QPushButton::clicked, this, [this] { m_shell.OpenHelp(); });
  QObject::connect(m_buttons[1], &QPushButton::clicked, this, [this] { ShowAbout(); });
  QObject::connect(m_buttons[2], &QPushButton::clicked, this, [this] { close(); });
  QObject::connect(m_buttons[3], &QPushButton::clicked, this, [this] { HandleMessage(kMessageRefresh); });

  // The News page, still empty; the first load follows once the window shows.
  ShowTab(kTabNews, kTabInstalled);
  // Must follow ShowTab: while the window itself is not shown, isVisible() is false for the note,
  // and ShowTab would hide it.
  m_updating->show();
  m_updating->raise();
}

CTavrinWindow::~CTavrinWindow() {
  // The pump is set outside this object, so it is taken out when the window goes.
  os::SetHttpPump(nullptr, nullptr);
}

// The ids do not follow the order of the array: 1024 is Help, 1063 About, 1023 Close and 1025
// Refresh. Any other id gives nullptr.
QPushButton* CTavrinWindow::Button(int id) const {
  switch (id) {
    case 1024:
      return m_buttons[0];
    case 1063:
      return m_buttons[1];
    case 1023:
      return m_buttons[2];
    case 1025:
      return m_buttons[3];
    default:
      return nullptr;
  }
}

// A square of 20 units whose corners are converted one by one. QRect includes its lower right
// corner, hence the - 1. Place starts a list at bottom() + 1, so the anchor (18, 29) puts the
// products' top at exactly Y(49).
QRect CTavrinWindow::AnchorRect(int x, int y) const {
  return QRect(QPoint(m_units.X(x), m_units.Y(y)), QPoint(m_units.X(x + 20) - 1, m_units.Y(y + 20) - 1));
}

// Blocks until the shell has finished. A call that arrives during a load returns at once. The
// startup message is passed on as it is; otherwise the refresh flag chooses between refresh and
// reload.
void CTavrinWindow::Load(bool refresh, int message) {
  if (m_loading) return;
  m_loading = true;
  m_updating->show();
  m_updating->raise();
  // Paints at once; an ordinary update would wait for the event loop, which the load holds up.
  repaint();
  os::SetHttpPump(PumpWhileLoading, nullptr);
  m_shell.HandleMessage(message == kMessageStartupLoad ? kMessageStartupLoad
                                                       : (refresh ? kMessageRefresh : kMessageReload));
  os::SetHttpPump(nullptr, nullptr);
  m_updating->hide();
  m_loading = false;
}

// The loading messages leave the switch by break and have the page built below. The others return.
void CTavrinWindow::HandleMessage(int message) {
  switch (message) {
    case kMessageReload:
      Load(false, message);
      break;
    case kMessageRefresh:
      Load(true, message);
      break;
    case kMessageStartupLoad:
      Load(false, message);
      // Moving the tab would otherwise run OuterChanged and build the page a first time, before
      // ShowTab at the end builds it again.
      m_building = true;
      m_outer->setCurrentIndex(kTabNews);
      m_building = false;
      break;
    case kMessageDetectDefaults:
      m_shell.HandleMessage(message);
      // The cast holds because ShowTab puts nothing but CProductPanel objects in this list.
      for (int i = 0; i < m_products->PanelCount(); ++i)
        static_cast<CProductPanel*>(m_products->PanelAt(i))->UpdateDefaultMarker();
      m_products->update();
      return;
    default:
      return;
  }
  ShowTab(m_outer->currentIndex(), m_inner->currentIndex());
}

// The shell picks the inner tab that goes with the new outer one. It is set with the signals
// silenced, so that the page is built once, by the call at the end.
void CTavrinWindow::OuterChanged(int index) {
  if (m_building) return;
  m_building = true;
  m_inner->setCurrentIndex(m_shell.InnerTabFor(index, m_inner->currentIndex()));
  m_building = false;
  ShowTab(index, m_inner->currentIndex());
}

// Asks the shell for the page and follows its answer, even where that names other tabs than those
// requested. Everything is hidden first, then the one list or the settings frame that the page
// needs is filled and placed.
void CTavrinWindow::ShowTab(int outer, int inner) {
  const SPage page = m_shell.ShowTab(outer, inner);
  m_building = true;
  if (m_outer->currentIndex() != page.outer) m_outer->setCurrentIndex(page.outer);
  if (m_inner->currentIndex() != page.inner) m_inner->setCurrentIndex(page.inner);
  m_building = false;

  m_products->hide();
  m_news->hide();
  m_listFrame->hide();
  m_note1->setVisible(page.notes);
  m_note2->setVisible(page.notes);
  m_inner->setVisible(page.innerTabs);
  m_startupGroup->setVisible(page.startupGroup);
  m_startupBox->setVisible(page.startupGroup);
  m_startupBox->setChecked(page.startupChecked);
  for (QWidget* control : m_settingsControls) control->setVisible(page.settings);

  if (page.products) {
    std::vector<QWidget*> panels;
    for (const SListedProduct& entry : page.entries) {
      // The panel is a child of the list's content and SetPanels takes it over, deleting those of
      // the previous visit. A list whose page is not shown keeps its panels until its next turn.
      auto* panel = new CProductPanel(m_products->Content(), m_shell, m_units);
      panel->SetEntry(entry);
      panels.push_back(panel);
    }
    m_products->SetPanels(panels);
    m_products->Place(AnchorRect(18, 29), m_listFrame);
  } else if (page.news) {
    std::vector<QWidget*> panels;
    for (int i = 0; i < m_shell.Data().NewsCount(); ++i) {
      auto* panel = new CNewsPanel(m_news->Content(), m_shell, m_units);
      panel->SetEntry(i);
      panels.push_back(panel);
    }
    m_news->SetPanels(panels);
    m_news->Place(AnchorRect(18, 2), m_listFrame);
  } else if (page.settings) {
    m_commentTo->setText(QString::fromLocal8Bit(page.commentsAddress.c_str()));
    // The frame around the Settings page is as wide as a product panel's list.
    const QSize panel = CProductPanel::SizeFor(m_units);
    const QRect anchor = AnchorRect(18, 2);
    // Starts at the same corner as the frame that Place draws around the news list, so the two
    // pages line up.
    m_listFrame->setGeometry(anchor.left(), anchor.bottom(), panel.width() + 12, 7 * panel.height() + 99);
    m_listFrame->show();
    m_listFrame->lower();
  }
  // Lowered after the list frame, so the pane ends up at the very bottom and the frame stays
  // visible on it.
  m_pane->lower();
  // The note stays if it was visible, and a running load turns it on. Hiding it is left to Load.
  m_updating->setVisible(m_loading || m_updating->isVisible());
  update();
}

// showNormal brings back a minimised window; raising and activating then put it in front with the
// focus.
void CTavrinWindow::Restore() {
  showNormal();
  raise();
  activateWindow();
}

// One routine serves both forms, and the flag picks the set of fields. Sending blocks, with the
// pump keeping the window painted. After a failure the fields keep their contents, so the user can
// try again.
void CTavrinWindow::SendForm(bool comment) {
  SMailForm form;
  form.comment = comment;
  form.from = (comment ? m_commentFrom : m_friendFrom)->text().toStdString();
  form.to = (comment ? m_commentTo : m_friendTo)->text().toStdString();
  form.text = (comment ? m_commentText : m_friendText)->toPlainText().toStdString();
  setCursor(Qt::WaitCursor);
  const SMailBox box = CTavrinShell::SendMail(form, [] { PumpWhileLoading(nullptr); });
  unsetCursor();
  if (box.sent) {
    // A mail that went keeps only the sender's address.
    if (!comment) m_friendTo->clear();
    (comment ? m_commentText : m_friendText)->clear();
  }
  const QString caption = QString::fromStdString(box.caption);
  const QString text = QString::fromStdString(box.text);
  if (box.sent)
    QMessageBox::information(this, caption, text);
  else
    QMessageBox::critical(this, caption, text);
}

void CTavrinWindow::ShowAbout() {
  const SAboutText about = AboutText();
  QMessageBox box(this);
  box.setWindowTitle(QString::fromStdString(about.title));
  box.setIconPixmap(QPixmap::fromImage(ProgramIconImage(64)));
  // The tags make the message box treat this as rich text, with the name in bold and the version
  // below it.
  box.setText(QString("<b>%1</b><br>%2")
                  .arg(QString::fromStdString(about.name), QString::fromStdString(about.version)));
  box.setInformativeText(QString::fromStdString(about.note));
  box.exec();
}

void CTavrinWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // QDialog would answer Escape with reject(); close() is called so that the key takes the same
    // path as the Close button.
    close();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;  // Return does nothing
  QDialog::keyPressEvent(event);
}

void CTavrinWindow::closeEvent(QCloseEvent* event) {
  if (m_loading) {
    event->ignore();  // the load ends first; then the window can close
    return;
  }
  // The data is released before the event loop is told to quit. A close refused above touches
  // neither.
  m_shell.Data().Release();
  event->accept();
  QApplication::quit();
}

}  // namespace ui
