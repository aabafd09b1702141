// Product actions and the detection of the current defaults.
#include "manager/Actions.h"

#include <cstdio>
#include <cstring>

#include "manager/StateFiles.h"
#include "os/Launch.h"
#include "os/Paths.h"
#include "os/Settings.h"
#include "shared/base/Product.h"

namespace {

constexpr const char* kSettingsApp = "Tavrin";
constexpr const char* kDesktopKey = "Control Panel\\Desktop";
constexpr const char* kScreensaverValue = "SCRNSAVE.EXE";

// Arithmetic in unsigned 32 bits, so every int32 encodes and decodes without
// overflow; the factors are odd, so the mapping is one to one.
uint32_t InverseOf(uint32_t odd) {
  uint32_t inverse = odd;  // Newton's iteration for the inverse modulo 2^32
  for (int i = 0; i < 5; ++i) inverse *= 2u - odd * inverse;
  return inverse;
}

int32_t Encode(int32_t value, int32_t factor, int32_t offset) {
  const uint32_t bits =
      static_cast<uint32_t>(factor) * static_cast<uint32_t>(value) + static_cast<uint32_t>(offset);
  return static_cast<int32_t>(~bits);
}

int32_t Decode(int32_t code, int32_t factor, int32_t offset) {
  const uint32_t bits = ~static_cast<uint32_t>(code) - static_cast<uint32_t>(offset);
  return static_cast<int32_t>(bits * InverseOf(static_cast<uint32_t>(factor)));
}

// "%0.4d": at least four digits.
std::string FourDigits(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%.4d", value);
  return text;
}

// "%s\\%s.scr" with the system directory and the name, as a native path.
std::string ScreensaverPath(const char* name) {
  return os::NativePath(os::SystemDirectory(product::kSystemDirectoryVariable) + "\\" + name + ".scr");
}

// "%s%s<suffix>" with the folder and name of a record, as a native path.
std::string ProductFile(const CProductCatalogue& catalogue, int32_t record, const char* suffix) {
  char name[512];
  std::snprintf(name, sizeof(name), "%s%s%s", catalogue.Folder(record), catalogue.Name(record), suffix);
  return os::NativePath(name);
}

}  // namespace

namespace action_numbers {
int32_t EncodeId(int32_t productId) {
  return Encode(productId, kIdFactor, kIdOffset);
}
int32_t DecodeId(int32_t code) {
  return Decode(code, kIdFactor, kIdOffset);
}
int32_t EncodeVersion(int32_t version) {
  return Encode(version, kVersionFactor, kVersionOffset);
}
int32_t DecodeVersion(int32_t code) {
  return Decode(code, kVersionFactor, kVersionOffset);
}
static_assert(kIdFactor % 2 == 1 && kVersionFactor % 2 == 1, "odd factors keep the code one to one");
}  // namespace action_numbers

std::string TavrinProgramPath(const char* program) {
  return os::NativePath(os::SystemDirectory(product::kSystemDirectoryVariable) + "\\Tavrin\\" + program +
                        os::ProgramSuffix());
}

bool ReadScreensaverSetting(std::string& value) {
  return os::ReadSetting(kSettingsApp, os::EHive::CurrentUser, kDesktopKey, kScreensaverValue, value);
}

bool WriteScreensaverSetting(const std::string& value) {
  return os::WriteSetting(kSettingsApp, os::EHive::CurrentUser, kDesktopKey, kScreensaverValue, value);
}

int32_t CProductActions::Record(int32_t productId) const {
  return m_data.Catalogue().FindById(productId);
}

void CProductActions::ViewDescription(int32_t productId) {
  os::LaunchProgram({TavrinProgramPath("Ventry"), "/m", std::to_string(action_numbers::EncodeId(productId))});
}

void CProductActions::Download(int32_t productId) {
  os::LaunchProgram({TavrinProgramPath("Ventry"), "/d", std::to_string(action_numbers::EncodeId(productId))});
}

void CProductActions::Update(int32_t productId, int32_t installedVersion) {
  os::LaunchProgram({TavrinProgramPath("Ventry"), "/u", std::to_string(action_numbers::EncodeId(productId)),
                     std::to_string(action_numbers::EncodeVersion(installedVersion))});
}

void CProductActions::SetDefault(int32_t productId) {
  const int32_t record = Record(productId);
  if (record < 0) return;
  const CProductCatalogue& catalogue = m_data.Catalogue();
  if (catalogue.Kind(record) == 0) {
    // A screensaver file that is not there has no short form: the setting
    // stays as it was.
    const std::string shortPath = os::ShortPath(ScreensaverPath(catalogue.Name(record)), product::kCacheName);
    if (shortPath.empty() || shortPath.size() >= 256) return;
    WriteScreensaverSetting(shortPath);
  } else if (catalogue.Kind(record) == 1) {
    WriteCurrentWallpaper(productId);
    os::LaunchProgram({TavrinProgramPath("TavrinTray"), FourDigits(productId)});
  }
}

void CProductActions::Configure(int32_t productId) {
  const int32_t record = Record(productId);
  if (record < 0) return;
  const CProductCatalogue& catalogue = m_data.Catalogue();
  if (catalogue.Kind(record) == 0) {
    os::LaunchProgram({ScreensaverPath(catalogue.Name(record))});
  } else if (catalogue.Kind(record) == 1) {
    // Wallpapers 29 to 33 are programs of their own, which show their
    // settings when started without arguments.
    if (productId < 29 || productId > 33)
      os::LaunchProgram({TavrinProgramPath("Brisane"), "/c", FourDigits(productId)});
    else
      os::LaunchProgram({ProductFile(catalogue, record, os::ProgramSuffix())});
  }
}

void CProductActions::Uninstall(int32_t productId) {
  const int32_t record = Record(productId);
  if (record < 0) return;
  const std::string suffix = std::string(" Uninstall") + os::ProgramSuffix();
  os::LaunchProgram({ProductFile(m_data.Catalogue(), record, suffix.c_str())});
}

void CProductActions::DetectDefaults() {
  m_data.SetCurrentScreensaver(-1);
  m_data.SetCurrentWallpaper(-1);

  std::string value;
  if (ReadScreensaverSetting(value) && !value.empty()) {
    if (value.size() > 255) value.resize(255);
    const std::string system = os::SystemDirectory(product::kSystemDirectoryVariable);
    std::string path = value;
    // A relative name lies in the system directory. An absolute one elsewhere
    // (the short form's link in the cache) is taken as it is.
    if (value.find(system) == std::string::npos && !os::IsAbsoluteName(value.c_str()))
      path = system + "\\" + value;
    std::string longPath = os::LongPath(path, product::kCacheName);
    if (longPath.empty()) longPath = value;
    // The file name without its folder and its four-character extension.
    const size_t separator = longPath.find_last_of("/\\");
    std::string name = separator == std::string::npos ? longPath : longPath.substr(separator + 1);
    name.resize(name.size() > 4 ? name.size() - 4 : 0);
    const int32_t record = m_data.Catalogue().FindByName(name.c_str(), 0);
    if (record >= 0) m_data.SetCurrentScreensaver(m_data.Catalogue().ProductId(record));
  }
  m_data.SetCurrentWallpaper(ReadCurrentWallpaper());
}
