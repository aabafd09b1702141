#pragma once
// The actions on a product: view its description, download, update, make it
// the current screensaver or animated wallpaper, configure, uninstall; and
// the detection of the current screensaver and wallpaper. Every action either
// writes one setting or starts another program without waiting for it.
#include <cstdint>
#include <string>
#include <vector>

#include "manager/ManagerData.h"

// The numbers on the action tool's command line are printed as the bitwise
// complement of factor * value + offset, with one pair for product ids and
// one for versions. The action tool decodes with the same four constants
// (docs/formats/action-tool-numbers.md).
namespace action_numbers {
constexpr int32_t kIdFactor = 7;
constexpr int32_t kIdOffset = 1301;
constexpr int32_t kVersionFactor = 3;
constexpr int32_t kVersionOffset = 733;

int32_t EncodeId(int32_t productId);
int32_t DecodeId(int32_t code);
int32_t EncodeVersion(int32_t version);
int32_t DecodeVersion(int32_t code);
}  // namespace action_numbers

// Native path of a program in the shared folder Tavrin: "Ventry", ...
std::string TavrinProgramPath(const char* program);

// The registry stand-in's value of the current screensaver.
bool ReadScreensaverSetting(std::string& value);
bool WriteScreensaverSetting(const std::string& value);

class CProductActions {
 public:
  explicit CProductActions(CManagerData& data) : m_data(data) {}

  void ViewDescription(int32_t productId);
  void Download(int32_t productId);
  void Update(int32_t productId, int32_t installedVersion);
  void SetDefault(int32_t productId);
  void Configure(int32_t productId);
  void Uninstall(int32_t productId);
  // Sets the current screensaver and wallpaper of the data store.
  void DetectDefaults();

 private:
  int32_t Record(int32_t productId) const;

  CManagerData& m_data;
};
