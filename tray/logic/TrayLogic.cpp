/*
 * Holds the tray's decisions as functions of their arguments, apart from CRestartPolicy, which
 * remembers recent restarts. The catalogue becomes a list of wallpapers, ChooseWallpaper picks an
 * id from it, and the command functions turn an entry into arguments to launch. Both the command
 * line and the messages of later starts are read by ParseProductParameter, so they follow the same
 * rules.
 */
#include "tray/logic/TrayLogic.h"

#include "shared/catalogue/ProductCatalogue.h"

namespace {
constexpr int32_t kWallpaperKind = 1;
}  // namespace

std::vector<SInstalledWallpaper> InstalledWallpapers(const CProductCatalogue& catalogue) {
  std::vector<SInstalledWallpaper> list;
  for (int32_t i = 0; i < catalogue.Count(); ++i) {
    // The name becomes part of the program's path, so a record without one could not be started.
    if (catalogue.Kind(i) != kWallpaperKind || !catalogue.Name(i)[0]) continue;
    list.push_back({catalogue.ProductId(i), catalogue.Name(i), catalogue.Folder(i)});
  }
  return list;
}

int32_t ParseProductParameter(const std::string& text) {
  // Nine digits reach 999999999 at most, which fits int32_t; ten could overflow it.
  if (text.empty() || text.size() > 9) return -1;
  int32_t id = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    id = id * 10 + (c - '0');
  }
  return id;
}

int32_t ChooseWallpaper(int32_t parameterId, int32_t currentId, bool randomAtStart,
                        const std::vector<SInstalledWallpaper>& installed,
                        const std::function<int32_t(int32_t)>& pick) {
  // Also protects pick from a count of 0 and front() from an empty list.
  if (installed.empty()) return -1;
  auto isInstalled = [&](int32_t id) {
    for (const SInstalledWallpaper& w : installed)
      if (w.productId == id) return true;
    return false;
  };
  if (parameterId >= 0 && isInstalled(parameterId)) return parameterId;
  if (randomAtStart && pick) {
    const int32_t count = static_cast<int32_t>(installed.size());
    int32_t index = pick(count);
    if (index < 0 || index >= count) index = 0;
    return installed[static_cast<size_t>(index)].productId;
  }
  if (currentId >= 0 && isInstalled(currentId)) return currentId;
  return installed.front().productId;
}

std::vector<std::string> WallpaperCommand(const SInstalledWallpaper& wallpaper) {
  // Joined without a separator, so the folder has to end with its own.
  return {wallpaper.folder + wallpaper.name, "/s"};
}

std::vector<std::string> SettingsCommand(const SInstalledWallpaper& wallpaper) {
  return {wallpaper.folder + wallpaper.name};
}

bool CRestartPolicy::AllowRestart(uint32_t nowMs, bool exitedCleanly) {
  if (exitedCleanly) return false;
  // Forget the restarts that lie a whole window back.
  int kept = 0;
  for (int i = 0; i < m_count; ++i)
    if (nowMs - m_times[i] < kWindowMs) m_times[kept++] = m_times[i];
  m_count = kept;
  // After restarts at 0, 10000 and 20000, a failure at 30000 is refused; at 60000 the first is
  // forgotten and a restart is allowed. The test also keeps the write below inside the array.
  if (m_count >= kMaxRestarts) return false;
  m_times[m_count++] = nowMs;
  return true;
}

std::string SecondStartMessage(const std::string& parameter) {
  std::string line;
  for (char c : parameter)
    if (c != '\n' && c != '\r') line += c;
  return line;
}

int32_t ReadSecondStartMessage(const std::string& message) {
  const size_t end = message.find('\n');
  return ParseProductParameter(end == std::string::npos ? message : message.substr(0, end));
}
