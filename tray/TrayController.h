#pragma once
// The tray program's running copy: keeps one wallpaper running, offers the
// menu, and takes the parameters of later starts from its local socket.
#include <QLocalServer>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "os/ChildProcess.h"
#include "tray/logic/TrayLogic.h"

class CTrayController : public QObject {
  Q_OBJECT

 public:
  explicit CTrayController(QObject* parent = nullptr);
  ~CTrayController() override;

  // Starts the wallpaper the parameter names (it then becomes the current
  // one in wallpapers.dat), or the one the start-up rules choose; listens on
  // serverPath for later starts. False when the socket cannot be had.
  bool Start(const std::string& parameter, const QString& serverPath);
  // Stops the wallpaper; the program then ends.
  void Quit();

 private:
  void ReloadCatalogue();
  const SInstalledWallpaper* Find(int32_t productId) const;
  void Switch(int32_t productId);
  void RunCurrent();
  void SetPaused(bool paused);
  void Poll();
  void TakeMessages();
  void RebuildMenu();

  os::CChildProcess m_child;
  CRestartPolicy m_restarts;
  std::vector<SInstalledWallpaper> m_installed;
  int32_t m_current = -1;
  bool m_paused = false;
  bool m_gaveUp = false;
  QLocalServer m_server;
  QTimer m_poll;
  QMenu m_menu;
  std::unique_ptr<QSystemTrayIcon> m_icon;
};
