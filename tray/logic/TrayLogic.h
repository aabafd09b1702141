#pragma once
// The tray program's rules, without any user interface: which wallpaper to
// keep running, how its program is started, when a wallpaper that died is
// started again, and what a second start of the tray asks for.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CProductCatalogue;

// An installed animated wallpaper, as the menu lists it.
struct SInstalledWallpaper {
  int32_t productId;
  std::string name;
  std::string folder;
};

// The catalogue's animated wallpapers (kind 1) in catalogue order.
std::vector<SInstalledWallpaper> InstalledWallpapers(const CProductCatalogue& catalogue);

// The product id a parameter names: decimal digits only ("0007" is 7), at
// most nine of them; -1 for anything else (also an empty parameter).
int32_t ParseProductParameter(const std::string& text);

// The wallpaper to run at start: the one the parameter names when it is
// installed; else, when random.dat's byte 1 is set, one drawn with
// pick(count) (which gives 0 .. count-1) among the installed ones; else the
// one of wallpapers.dat when it is installed; else the first installed one;
// -1 when none is installed.
int32_t ChooseWallpaper(int32_t parameterId, int32_t currentId, bool randomAtStart,
                        const std::vector<SInstalledWallpaper>& installed,
                        const std::function<int32_t(int32_t)>& pick);

// The command line that runs an installed wallpaper: its program (the
// record's folder and name, the platform adding no suffix) with "/s".
std::vector<std::string> WallpaperCommand(const SInstalledWallpaper& wallpaper);
// The same program without arguments: the theme's settings.
std::vector<std::string> SettingsCommand(const SInstalledWallpaper& wallpaper);

// A wallpaper that died is started again at most kMaxRestarts times in any
// kWindowMs; one that exited by itself with code 0 is not restarted.
class CRestartPolicy {
 public:
  static constexpr int kMaxRestarts = 3;
  static constexpr uint32_t kWindowMs = 60000;

  // True when a child that ended this way may be started again at nowMs
  // (a millisecond tick count, which may wrap); a yes counts as a restart.
  bool AllowRestart(uint32_t nowMs, bool exitedCleanly);
  // A wallpaper the user chose starts a fresh count.
  void Reset() { m_count = 0; }

 private:
  uint32_t m_times[kMaxRestarts] = {};
  int m_count = 0;
};

// The single tray per session: the message a second start hands to the
// running copy is its parameter as one line ("0007", or "" without one); the
// running copy reads the product id back (-1 for none).
std::string SecondStartMessage(const std::string& parameter);
int32_t ReadSecondStartMessage(const std::string& message);
