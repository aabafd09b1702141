/*
 * Runs the current wallpaper as a child process and drives it from three sources: menu actions,
 * lines from later starts, and a timer that notices close signals and the child's end. Start has
 * to succeed first, since it takes the listening name, fills the list of installed wallpapers and
 * starts the timer. A choice passes through Switch, which records it, to RunCurrent, which
 * launches it. The menu is rebuilt from the member state after changes instead of being edited in
 * place.
 */
#include "tray/TrayController.h"

#include <QAction>
#include <QApplication>
#include <cstdio>
#include <random>

#include "manager/Actions.h"
#include "manager/StateFiles.h"
#include "os/Clock.h"
#include "os/Launch.h"
#include "os/Window.h"
#include "shared/catalogue/ProductCatalogue.h"
#include "tray/TrayIcon.h"

namespace {

// How often the wallpaper and the close signals are looked at.
constexpr int kPollMs = 250;

// The distribution includes both ends, hence count - 1. The count must be at least 1, which
// ChooseWallpaper ensures by returning early on an empty list.
int32_t RandomIndex(int32_t count) {
  std::random_device device;
  std::uniform_int_distribution<int32_t> pick(0, count - 1);
  return pick(device);
}

}  // namespace

CTrayController::CTrayController(QObject* parent) : QObject(parent) {
  connect(&m_poll, &QTimer::timeout, this, &CTrayController::Poll);
}

CTrayController::~CTrayController() {
  m_child.Stop();
}

bool CTrayController::Start(const std::string& parameter, const std::string& name) {
  // Listening comes before everything else, so a copy that fails to get the name leaves
  // wallpapers.dat untouched and starts no second wallpaper.
  if (!m_messages.Listen(name, [this](const std::string& line) { TakeMessage(line); })) return false;

  ReloadCatalogue();
  const int32_t named = ParseProductParameter(parameter);
  SStartupOptions options;
  ReadStartupOptions(options);
  m_current =
      ChooseWallpaper(named, ReadCurrentWallpaper(), options.changeWallpaper != 0, m_installed, RandomIndex);
  // A wallpaper chosen here (named or drawn) is the current one from now on.
  if (m_current >= 0 && m_current != ReadCurrentWallpaper()) WriteCurrentWallpaper(m_current);
  if (m_current < 0) std::fputs("TavrinTray: no animated wallpaper is installed\n", stderr);
  // Reports a request that was well formed but not met: with 7 asked for and 3 chosen, the message
  // names 7.
  if (named >= 0 && named != m_current)
    std::fprintf(stderr, "TavrinTray: product %d is not an installed animated wallpaper\n", named);

  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    m_icon = std::make_unique<QSystemTrayIcon>(MakeTrayIcon());
    m_icon->setToolTip("Tavrin");
    m_icon->setContextMenu(&m_menu);
    m_icon->show();
  } else {
    std::fputs("TavrinTray: no system tray is available; the wallpaper is kept running without an icon\n",
               stderr);
  }
  // Needed although RunCurrent rebuilds too: with no wallpaper to run, RunCurrent returns before
  // its rebuild and the menu would stay empty.
  RebuildMenu();
  RunCurrent();
  m_poll.start(kPollMs);
  return true;
}

// Can run twice: the menu's Quit calls it, and main calls it again once the event loop has ended.
void CTrayController::Quit() {
  m_poll.stop();
  m_child.Stop();
  QApplication::quit();
}

void CTrayController::ReloadCatalogue() {
  CProductCatalogue catalogue;
  catalogue.Load();
  m_installed = InstalledWallpapers(catalogue);
}

// The pointer leads into m_installed and is dead after the next ReloadCatalogue, so keep the
// product id, not the pointer, beyond a single call.
const SInstalledWallpaper* CTrayController::Find(int32_t productId) const {
  for (const SInstalledWallpaper& w : m_installed)
    if (w.productId == productId) return &w;
  return nullptr;
}

void CTrayController::Switch(int32_t productId) {
  // Checked before any change, so an unknown id leaves the running wallpaper and wallpapers.dat as
  // they were.
  if (!Find(productId)) {
    std::fprintf(stderr, "TavrinTray: product %d is not an installed animated wallpaper\n", productId);
    return;
  }
  m_current = productId;
  WriteCurrentWallpaper(productId);
  m_restarts.Reset();
  RunCurrent();
  RebuildMenu();
}

void CTrayController::RunCurrent() {
  // A newly started program is neither suspended nor given up on, so both flags fall before the
  // menu is rebuilt from them.
  m_paused = false;
  m_gaveUp = false;
  const SInstalledWallpaper* wallpaper = Find(m_current);
  if (!wallpaper) {
    m_child.Stop();
    return;
  }
  const std::vector<std::string> command = WallpaperCommand(*wallpaper);
  if (!m_child.Start(command)) std::fprintf(stderr, "TavrinTray: cannot start %s\n", command.front().c_str());
  RebuildMenu();
}

void CTrayController::SetPaused(bool paused) {
  if (paused == m_paused || !m_child.IsRunning()) return;
  // The flag follows only a Suspend or Resume that succeeded, so the menu never offers "Resume"
  // for a pause that failed.
  if (paused ? m_child.Suspend() : m_child.Resume()) m_paused = paused;
  RebuildMenu();
}

void CTrayController::Poll() {
  if (os::TakeCloseSignal()) {
    Quit();
    return;
  }
  os::SChildEnding ending;
  if (!m_child.Poll(ending)) return;
  // Death by a signal is never clean, whatever the code field holds.
  const bool clean = ending.exited && ending.code == 0;
  const SInstalledWallpaper* wallpaper = Find(m_current);
  // The wallpaper is tested first because a yes from AllowRestart uses up one of the permitted
  // restarts.
  if (wallpaper && m_restarts.AllowRestart(os::TickCount(), clean)) {
    std::fprintf(stderr, "TavrinTray: %s ended (%s %d); starting it again\n", wallpaper->name.c_str(),
                 ending.exited ? "exit code" : "signal", ending.exited ? ending.code : ending.signal);
    RunCurrent();
    return;
  }
  // A clean exit skips this: the wallpaper stays ended, but "Start again" is not offered.
  if (wallpaper && !clean) {
    std::fprintf(stderr, "TavrinTray: %s keeps ending; it is not started again until it is chosen\n",
                 wallpaper->name.c_str());
    m_gaveUp = true;
  }
  RebuildMenu();
}

void CTrayController::TakeMessage(const std::string& line) {
  const int32_t id = ReadSecondStartMessage(line);
  // A product installed since the start can be asked for.
  ReloadCatalogue();
  // A later start without a usable id only makes sure that something runs; a wallpaper already
  // running is left alone.
  if (id >= 0)
    Switch(id);
  else if (!m_child.IsRunning())
    RunCurrent();
}

void CTrayController::RebuildMenu() {
  m_menu.clear();
  QMenu* choices = m_menu.addMenu("Wallpapers");
  for (const SInstalledWallpaper& w : m_installed) {
    QAction* action = choices->addAction(QString::fromStdString(w.name));
    action->setCheckable(true);
    action->setChecked(w.productId == m_current);
    // The handler outlives this loop, and w refers into a vector that ReloadCatalogue replaces, so
    // the id is copied.
    const int32_t id = w.productId;
    connect(action, &QAction::triggered, this, [this, id] { Switch(id); });
  }
  if (m_installed.empty()) choices->addAction("(none installed)")->setEnabled(false);

  QAction* pause = m_menu.addAction(m_paused ? "Resume" : "Pause");
  pause->setEnabled(m_child.IsRunning());
  connect(pause, &QAction::triggered, this, [this] { SetPaused(!m_paused); });
  if (m_gaveUp) {
    QAction* retry = m_menu.addAction("Start again");
    connect(retry, &QAction::triggered, this, [this] {
      // Without the reset, the restarts still inside the window would make the next failure give
      // up at once.
      m_restarts.Reset();
      RunCurrent();
    });
  }
  m_menu.addSeparator();
  QAction* settings = m_menu.addAction("Wallpaper settings...");
  settings->setEnabled(Find(m_current) != nullptr);
  connect(settings, &QAction::triggered, this, [this] {
    // Looked up at the click, not when the menu is built, so no pointer into m_installed is kept.
    if (const SInstalledWallpaper* w = Find(m_current)) os::LaunchProgram(SettingsCommand(*w));
  });
  QAction* manager = m_menu.addAction("Tavrin...");
  connect(manager, &QAction::triggered, this, [] { os::LaunchProgram({TavrinProgramPath("Tavrin")}); });
  m_menu.addSeparator();
  QAction* quit = m_menu.addAction("Quit");
  connect(quit, &QAction::triggered, this, &CTrayController::Quit);
}
