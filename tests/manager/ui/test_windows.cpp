// The manager's windows under Qt's offscreen platform: the pages per tab,
// the panels by state, the default marker, the lists' scrolling, the rate
// pop-up, and the pictures.
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "manager/ui/MainWindow.h"
#include "manager/ui/Pictures.h"
#include "os/Http.h"
#include "os/Settings.h"
#include "tests/manager/ManagerFixture.h"
#include "tests/manager/TestWebServer.h"

namespace {

// Drives the manager's real windows without a display. WindowTest writes a product listing, votes,
// news and a catalogue into a temporary installation, starts a shell on it and opens a window; its
// tests then switch tabs, send Qt events and read the widgets back. The remaining tests do without
// that fixture and cover painting during a stalled download, the rating dialog, the drawn pictures
// and the font-based units. App supplies the one QApplication they share and has to run before a
// widget or pixmap is made.
QApplication& App() {
  // QApplication keeps references to argc and argv, so both must live as long as it does.
  static int argc = 1;
  static char name[] = "test_manager_ui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Qt picks its platform while the QApplication is constructed, so this has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

class WindowTest : public ManagerFixture {
 protected:
  // The files are in place before the shell starts, and the startup message comes last, so every
  // test begins with a loaded window.
  void SetUp() override {
    ManagerFixture::SetUp();
    App();
    StandInTool("Syncora");
    StandInTool("Rovel");
    StandInTool("TavrinTray");
    // Eight screensavers listed, two installed; no wallpaper installed.
    std::string listing;
    // Product 3 becomes "ss 3 103 Saver_3", which the panel shows as "Saver 3 1.03": the
    // underscore turns into a space and the last two digits follow the point.
    for (int id = 1; id <= 8; ++id)
      listing +=
          "ss " + std::to_string(id) + " 10" + std::to_string(id) + " Saver_" + std::to_string(id) + "\n";
    listing += "ad 20 100 Hearth\n";
    WriteWholeFile(InTavrin("DataBase/update.txt"), listing);
    // Product 2 is the only one with a vote, so the others show the picture for no rating.
    WriteWholeFile(InTavrin("DataBase/voting.txt"), "2 4.4\n");
    // The first line holds the number of items that follow. Item 2 has NOLINK in place of an
    // address, which leaves its button disabled.
    std::string news = "5\n";
    for (int i = 1; i <= 5; ++i)
      news += "2004.06.3" + std::to_string(i - 1) + " News_" + std::to_string(i) +
              (i == 2 ? " NOLINK\n" : " http://www.corvane.example/\n");
    WriteWholeFile(InTavrin("DataBase/news.txt"), news);
    // Products 1 and 2 are in the listing too, so six of the eight remain on offer. Their versions
    // here differ from the listing's, so a title shows which one was used.
    WriteCatalogue(
        {Record(0, 1, 101, "Saver1", System().c_str()), Record(0, 2, 202, "Saver2", System().c_str())});
    WriteWholeFile(System() + "/Saver1.scr", "");
    WriteWholeFile(System() + "/Saver2.scr", "");
    shell.Start();
    window = std::make_unique<ui::CTavrinWindow>(shell);
    window->HandleMessage(kMessageStartupLoad);
  }
  void TearDown() override {
    // The window works on the shell, so it goes before the fixture takes its surroundings down.
    window.reset();
    ManagerFixture::TearDown();
  }
  // The cast is unchecked: the list must hold product panels, and i must be a valid index.
  ui::CProductPanel* Panel(int i) const {
    return static_cast<ui::CProductPanel*>(window->ProductList()->PanelAt(i));
  }
  // isVisible would be false for every child here, as most tests never show the window. isHidden
  // tells whether the widget itself was hidden.
  bool Shown(QWidget* w) const { return !w->isHidden(); }

  // Declared before the window, so it is destroyed after it.
  CTavrinShell shell{nullptr};
  std::unique_ptr<ui::CTavrinWindow> window;
};

TEST_F(WindowTest, PagesAndNotesPerTab) {
  // The panel counts follow from SetUp: five news items, two installed screensavers, 8 - 2 = 6 on
  // offer, and one wallpaper on offer with none installed. The notes appear only for that empty
  // wallpaper list.
  struct Case {
    int outer, inner;
    bool products, news, notes, innerTabs, settings;
    int panels;
  } cases[] = {
      {kTabNews, 0, false, true, false, false, false, 5},
      {kTabScreensavers, 0, true, false, false, true, false, 2},
      {kTabScreensavers, 1, true, false, false, true, false, 6},
      {kTabWallpapers, 0, true, false, true, true, false, 0},
      {kTabWallpapers, 1, true, false, false, true, false, 1},
      {kTabSettings, 0, false, false, false, false, true, 0},
  };
  for (const Case& c : cases) {
    window->ShowTab(c.outer, c.inner);
    const std::string what = std::to_string(c.outer) + "/" + std::to_string(c.inner);
    EXPECT_EQ(Shown(window->ProductList()), c.products) << what;
    EXPECT_EQ(Shown(window->NewsList()), c.news) << what;
    EXPECT_EQ(Shown(window->Notes(0)), c.notes) << what;
    EXPECT_EQ(Shown(window->Notes(1)), c.notes) << what;
    EXPECT_EQ(Shown(window->InnerTabs()), c.innerTabs) << what;
    EXPECT_EQ(Shown(window->StartupBox()), c.innerTabs) << what;
    EXPECT_EQ(Shown(window->SettingsPage()), c.settings) << what;
    if (c.products) {
      EXPECT_EQ(window->ProductList()->PanelCount(), c.panels) << what;
    }
    if (c.news) {
      EXPECT_EQ(window->NewsList()->PanelCount(), c.panels) << what;
    }
    EXPECT_FALSE(Shown(window->UpdatingNote())) << what;
  }
  // Choosing Wallpapers, where nothing is installed, opens its "Try It!" tab.
  window->ShowTab(kTabNews, 0);
  // Changing the tab widget itself takes the route of a user's choice, where the window picks the
  // inner tab. ShowTab is told both.
  window->OuterTabs()->setCurrentIndex(kTabWallpapers);
  EXPECT_EQ(window->InnerTabs()->currentIndex(), kTabTryIt);
  window->OuterTabs()->setCurrentIndex(kTabScreensavers);
  EXPECT_EQ(window->InnerTabs()->currentIndex(), kTabTryIt);  // the inner choice stays
}

TEST_F(WindowTest, PanelsShowTheirState) {
  window->ShowTab(kTabScreensavers, kTabInstalled);
  ui::CProductPanel* installed = Panel(1);
  // The version 2.02 comes from the catalogue's 202, not from the listing's 102.
  EXPECT_EQ(installed->TitleText(), "Saver 2 2.02");
  EXPECT_EQ(installed->PictureOf(1052)->PictureNumber(), 172);  // 4.4 rounds to 4
  // The installed product gets the coloured pictures 139, 174 and 141; the offered one below gets
  // their grey partners 138, 175 and 140.
  EXPECT_EQ(installed->PictureOf(1017)->PictureNumber(), 139);
  EXPECT_EQ(installed->PictureOf(1016)->PictureNumber(), 174);
  EXPECT_EQ(installed->PictureOf(1015)->PictureNumber(), 141);
  EXPECT_FALSE(installed->ButtonOf(1008)->isEnabled());
  EXPECT_TRUE(installed->ButtonOf(1010)->isEnabled());
  EXPECT_EQ(installed->PictureOf(1018)->toolTip(), "Click here to set default");

  window->ShowTab(kTabScreensavers, kTabTryIt);
  // Products 1 and 2 are installed and left out, so the first offered panel is product 3.
  ui::CProductPanel* offered = Panel(0);
  EXPECT_EQ(offered->TitleText(), "Saver 3 1.03");
  EXPECT_EQ(offered->PictureOf(1018)->PictureNumber(), 135);
  EXPECT_EQ(offered->PictureOf(1017)->PictureNumber(), 138);
  EXPECT_EQ(offered->PictureOf(1016)->PictureNumber(), 175);
  EXPECT_EQ(offered->PictureOf(1015)->PictureNumber(), 140);
  EXPECT_EQ(offered->PictureOf(1052)->PictureNumber(), 173);
  EXPECT_TRUE(offered->ButtonOf(1008)->isEnabled());
  EXPECT_FALSE(offered->ButtonOf(1010)->isEnabled());
  // Six panels: no scroll bar; the wheel does nothing.
  EXPECT_FALSE(window->ProductList()->Scrolls());
}

TEST_F(WindowTest, DefaultMarkerMovesAfterDetection) {
  window->ShowTab(kTabScreensavers, kTabInstalled);
  EXPECT_EQ(Panel(0)->PictureOf(1018)->PictureNumber(), 137);
  // SetDefault takes a product id while Panel takes a position, so id 1 is Panel(0). The marker is
  // checked once the detection message has been handled: 143 marks the default, 137 another
  // installed product.
  shell.Actions().SetDefault(1);
  window->HandleMessage(kMessageDetectDefaults);
  EXPECT_EQ(Panel(0)->PictureOf(1018)->PictureNumber(), 143);
  EXPECT_EQ(Panel(1)->PictureOf(1018)->PictureNumber(), 137);
  shell.Actions().SetDefault(2);
  window->HandleMessage(kMessageDetectDefaults);
  EXPECT_EQ(Panel(0)->PictureOf(1018)->PictureNumber(), 137);
  EXPECT_EQ(Panel(1)->PictureOf(1018)->PictureNumber(), 143);
}

TEST_F(WindowTest, PictureClicksActOnInstalledProductsOnly) {
  // sendEvent delivers the press before it returns, so the result can be checked at once and the
  // window need not be shown.
  auto press = [](QWidget* widget) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  };
  window->ShowTab(kTabScreensavers, kTabTryIt);
  press(Panel(0)->PictureOf(1018));  // grey: nothing happens
  std::string value;
  // No screensaver has been set yet, so the read itself fails; a click that acted would have made
  // it succeed.
  EXPECT_FALSE(ReadScreensaverSetting(value));
  window->ShowTab(kTabScreensavers, kTabInstalled);
  press(Panel(1)->PictureOf(1018));
  ASSERT_TRUE(ReadScreensaverSetting(value));
  EXPECT_EQ(value, System() + "/Saver2.scr");
}

TEST_F(WindowTest, EscapeClosesAndReturnDoesNothing) {
  // The window has to be visible first, because closing is detected through isVisible.
  window->show();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_TRUE(window->isVisible());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &escape);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, NewsItemsAndScrolling) {
  window->ShowTab(kTabNews, 0);
  ui::CPanelList* list = window->NewsList();
  ASSERT_EQ(list->PanelCount(), 5);
  auto* first = static_cast<ui::CNewsPanel*>(list->PanelAt(0));
  // The file's year.month.day order is turned round: 2004.06.30 becomes 30-06-2004.
  EXPECT_EQ(first->DateText(), "30-06-2004");
  EXPECT_EQ(first->BodyText(), QString(20, ' ') + "News 1");
  EXPECT_TRUE(first->MoreButton()->isEnabled());
  EXPECT_FALSE(static_cast<ui::CNewsPanel*>(list->PanelAt(1))->MoreButton()->isEnabled());

  EXPECT_TRUE(list->Scrolls());
  const int top = list->Content()->y();
  // An angle of -120 is one notch of an ordinary wheel, turned towards the user.
  QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(list, &down);
  // A notch scrolls by a twentieth of the range but at least 5 pixels: a range of 400 moves 20, a
  // range of 60 moves 5 rather than 3. Scrolling down moves the content up, so y falls.
  EXPECT_EQ(list->Content()->y(), top - std::max(list->Scroll().Range() / 20, 5));
  // A hundred notches ask for far more than the whole range, so the position has to stop exactly
  // at the end.
  for (int i = 0; i < 100; ++i) QApplication::sendEvent(list, &down);
  EXPECT_EQ(list->Scroll().Position(), list->Scroll().Range());
}

TEST_F(WindowTest, AutorunFollowsTheCheckBox) {
  window->ShowTab(kTabSettings, 0);
  window->AutorunBox()->click();
  EXPECT_EQ(os::ReadAutostart("TavrinTray"), InTavrin("TavrinTray"));
  window->AutorunBox()->click();
  // Switching off keeps the desktop file, yet the entry reads back as empty, so the file's
  // existence does not mean that autostart is on.
  EXPECT_TRUE(std::filesystem::exists(dir / "config/autostart/TavrinTray.desktop"));
  EXPECT_EQ(os::ReadAutostart("TavrinTray"), "");
  EXPECT_FALSE(window->AutorunBox()->isChecked());
}

// Counts the window's paints, and what the window was doing at each.
class CPaintWatch : public QObject {
 public:
  // An event filter sees each event before the window does, so the counts reflect the state in
  // which the paint arrives.
  explicit CPaintWatch(ui::CTavrinWindow& window) : m_window(window) { window.installEventFilter(this); }
  int paintsWhileLoading = 0;
  int paintsShowingTheNote = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && m_window.IsLoading()) {
      ++paintsWhileLoading;
      if (m_window.UpdatingNote()->isVisible()) ++paintsShowingTheNote;
    }
    // Returning true would swallow the event and the window would never paint.
    return false;
  }

 private:
  ui::CTavrinWindow& m_window;
};

// A load whose icon download stalls: the window goes on painting, with its
// note showing, until the load gives the transfer up.
TEST_F(ManagerFixture, TheWindowPaintsWhileATransferStalls) {
  App();
  StandInTool("Syncora");
  StandInTool("Rovel");
  StandInTool("TavrinTray");
  CTestWebServer server;
  ASSERT_TRUE(server.Start(dir.Str()));
  std::filesystem::create_directories(InTavrin("Icons"));
  WriteWholeFile(InTavrin("DataBase/update.txt"), "ss 8 100 Slow\n");  // its icon stalls
  os::SHttpTimeouts timeouts;
  // Short, so that the test waits about a second for the transfer to be given up.
  timeouts.stallSeconds = 1;
  os::SetHttpTimeouts(timeouts);

  CTavrinShell shell{nullptr};
  shell.Start();
  ui::CTavrinWindow window(shell);
  // Qt sends no paint events to a window that is not shown.
  window.show();
  CPaintWatch watch(window);
  QTimer repaints;
  // update only queues a paint. It is delivered only if the load lets Qt process events while it
  // waits, which is what this test is about.
  QObject::connect(&repaints, &QTimer::timeout, &window, [&window] { window.update(); });
  repaints.start(50);
  // The call returns when the load has ended, so the counts are final on the next line.
  window.HandleMessage(kMessageStartupLoad);
  EXPECT_FALSE(window.IsLoading());
  // The stall lasts a second and more; paints were asked for every 50 ms.
  EXPECT_GT(watch.paintsWhileLoading, 3);
  EXPECT_EQ(watch.paintsShowingTheNote, watch.paintsWhileLoading);
  // The abandoned download must not leave a partial icon behind.
  EXPECT_FALSE(std::filesystem::exists(InTavrin("Icons/ico_0008.bmp")));
  // The timeouts outlive this test, so the defaults are put back for the ones that follow.
  os::SetHttpTimeouts(os::SHttpTimeouts{});
}

TEST(RateDialog, OnlyAChoiceClosesIt) {
  App();
  ui::CRateDialog rate(nullptr, SDialogUnits{6, 13});
  rate.show();
  for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&rate, &press);
  }
  // Besides the two keys, reject and close are the usual ways to dismiss a Qt dialog; both must
  // leave it open with the rating still 0.
  rate.reject();
  rate.close();
  EXPECT_TRUE(rate.isVisible());
  EXPECT_EQ(rate.Rating(), 0);
  rate.BoxOf(3)->click();
  EXPECT_FALSE(rate.isVisible());
  EXPECT_EQ(rate.Rating(), 3);
  EXPECT_TRUE(rate.BoxOf(3)->isChecked());
  EXPECT_FALSE(rate.BoxOf(1)->isChecked());
}

// The mean saturation of a picture's visible pixels.
double Saturation(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage();
  double sum = 0;
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Pixels less than half opaque are left out, so a transparent surround does not dilute the
      // mean.
      if (c.alpha() < 128) continue;
      sum += c.hsvSaturationF();
      ++count;
    }
  // Saturation runs from 0 to 1, so -1 can only mean that there was no visible pixel.
  return count ? sum / count : -1;
}

TEST(Pictures, GreyColouredDefaultAndSharpAtTwiceTheScale) {
  App();
  const QSize size(16, 15);
  // Each pair is the grey picture of a symbol followed by its coloured one.
  for (const auto& pair : {std::pair{135, 137}, {138, 139}, {175, 174}, {140, 141}}) {
    EXPECT_LT(Saturation(ui::Picture(pair.first, size, 1.0)), 0.05) << pair.first;
    EXPECT_GT(Saturation(ui::Picture(pair.second, size, 1.0)), 0.2) << pair.second;
  }
  EXPECT_NE(ui::Picture(143, size, 1.0).toImage(), ui::Picture(137, size, 1.0).toImage());
  const QPixmap twice = ui::Picture(143, size, 2.0);
  // 16 by 15 at scale 2 has to give 32 by 30 real pixels.
  EXPECT_EQ(twice.size(), size * 2);  // drawn at the device's pixels, not scaled up
  EXPECT_DOUBLE_EQ(twice.devicePixelRatio(), 2.0);
  EXPECT_TRUE(ui::Picture(999, size, 1.0).isNull());
  // Rating pictures: one to five gold stars.
  for (int rating = 1; rating <= 5; ++rating) {
    // More stars mean more colour over the same 40 by 10 area, so each rating must exceed the one
    // before it; rating 1 has nothing to be compared with.
    const double more = Saturation(ui::Picture(RatingPicture(rating), QSize(40, 10), 1.0));
    if (rating > 1) {
      EXPECT_GT(more, Saturation(ui::Picture(RatingPicture(rating - 1), QSize(40, 10), 1.0)));
    }
  }
}

TEST(DialogUnits, WindowKeepsItsProportionsAtAnyFontSize) {
  App();
  QFont small = QApplication::font();
  // Sizes in pixels do not depend on the screen's resolution, so the second font is exactly twice
  // the first.
  small.setPixelSize(12);
  QFont large = small;
  large.setPixelSize(24);
  const SDialogUnits a = ui::DialogUnitsOf(small), b = ui::DialogUnitsOf(large);
  // Rounding to whole pixels prevents an exact doubling, so growth by more than half is enough: a
  // width of 300 must become more than 450.
  EXPECT_GT(b.X(222), a.X(222) * 3 / 2);
  EXPECT_GT(b.Y(334), a.Y(334) * 3 / 2);
  // The cast keeps the fraction that integer division would drop.
  const double ratioA = double(a.X(222)) / a.Y(334), ratioB = double(b.X(222)) / b.Y(334);
  EXPECT_NEAR(ratioA, ratioB, 0.08);
}

}  // namespace
