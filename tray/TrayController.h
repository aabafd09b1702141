#pragma once
// The tray program's running copy: keeps one wallpaper running, offers the
// menu, and takes the parameters of later starts from its local socket.
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "os/ChildProcess.h"
#include "os/WindowMessages.h"
#include "tray/logic/TrayLogic.h"

class CTrayController : public QObject {
  Q_OBJECT

 public:
  explicit CTrayController(QObject* parent = nullptr);
  ~CTrayController() override;

  // Listens under the name for the parameters of later starts and starts
  // the wallpaper the parameter names (it then becomes the current one in
  // wallpapers.dat), or the one the start-up rules choose. False, starting
  // nothing, when another copy listens or the endpoint cannot be had.
  bool Start(const std::string& parameter, const std::string& name);
  // Stops the wallpaper; the program then ends.
  void Quit();

 private:
  void ReloadCatalogue();
  const SInstalledWallpaper* Find(int32_t productId) const;
  void Switch(int32_t productId);
  void RunCurrent();
  void SetPaused(bool paused);
  void Poll();
  void TakeMessage(const std::string& line);
  void RebuildMenu();

  os::CChildProcess m_child;
  CRestartPolicy m_restarts;
  std::vector<SInstalledWallpaper> m_installed;
  int32_t m_current = -1;
  bool m_paused = false;
  bool m_gaveUp = false;
  os::CMessageLineListener m_messages;
  QTimer m_poll;
  QMenu m_menu;
  std::unique_ptr<QSystemTrayIcon> m_icon;
};
