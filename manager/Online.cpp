// Data loads, icon downloads and votes.
#include "manager/Online.h"

#include <cstdio>
#include <cstdlib>

#include "os/Environment.h"
#include "os/Http.h"
#include "os/Launch.h"
#include "os/Paths.h"
#include "os/Settings.h"
#include "shared/base/Product.h"

namespace {

// The vendor's web server when no setting names another.
constexpr const char* kVendorHost = "www.corvane.com";

// The closing slash lets callers append a relative name such as "update/ico_0007.bmp" directly.
std::string ServerAddress(const SWebServer& server) {
  return "http://" + server.host + ":" + std::to_string(server.port) + "/";
}

// The pattern must stay the same as in CManagerData::IconPath, or downloaded icons would be stored
// under names that are not looked up there.
std::string IconName(int32_t productId) {
  char name[32];
  std::snprintf(name, sizeof(name), "ico_%.4d.bmp", productId);
  return name;
}

}  // namespace

// Works on local copies and writes host and port only after every check has passed. Callers rely
// on this to try several sources on the same variables.
bool ParseServerAddress(const std::string& text, int defaultPort, std::string& host, int& port) {
  std::string name = text;
  std::string digits;
  bool bracketed = false;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos) return false;
    name = text.substr(1, close - 1);
    bracketed = true;
    // "[::1]:8080" gives the name "::1" and the digits "8080", while "[::1]" alone keeps the
    // default port. Other text after the bracket, or a colon with nothing behind it, is refused.
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return false;
      digits = text.substr(close + 2);
      if (digits.empty()) return false;
    }
  } else if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
    // The split is at the last colon. A v6 address without brackets, such as "::1", leaves ":" as
    // its name and fails the character check below.
    name = text.substr(0, colon);
    digits = text.substr(colon + 1);
    if (digits.empty()) return false;
  }
  int value = defaultPort;
  if (!digits.empty()) {
    // Five digits at most keep the value within atoi's range, as 99999 is the largest that can
    // reach the port check.
    if (digits.size() > 5) return false;
    for (char c : digits)
      if (c < '0' || c > '9') return false;
    value = std::atoi(digits.c_str());
    if (value < 1 || value > 65535) return false;
  }
  if (name.empty()) return false;
  // The permitted characters exclude slashes, spaces and '@', so the host cannot bring a path or
  // user part into the address built from it.
  for (char c : name) {
    const bool digit = c >= '0' && c <= '9';
    const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool allowed =
        bracketed ? digit || hex || c == ':' || c == '.' : digit || letter || c == '.' || c == '-';
    if (!allowed) return false;
  }
  host = name;
  port = value;
  return true;
}

namespace {

// An empty value counts as not set, so the caller moves on to its next source.
bool ReadTavrinSetting(const char* name, std::string& value) {
  return os::ReadSetting("Tavrin", os::EHive::CurrentUser, "Software\\Corvane\\Tavrin", name, value) &&
         !value.empty();
}

}  // namespace

// The sources are consulted at every call and nothing is cached, so a changed setting counts from
// the next connection on.
SWebServer WebServer() {
  SWebServer server;
  // A failed parse leaves the server untouched, and the next source starts from the same state.
  if (ParseServerAddress(os::EnvironmentVariable("TAVRIN_WEB_SERVER"), 80, server.host, server.port))
    return server;
  std::string setting;
  if (ReadTavrinSetting("WebServer", setting) && ParseServerAddress(setting, 80, server.host, server.port))
    return server;
  server.host = kVendorHost;
  server.port = 80;
  return server;
}

SMailSettings MailSettings() {
  SMailSettings settings;
  std::string value;
  // Here the stronger source comes last and overwrites the weaker. A value that does not parse
  // leaves the earlier host and port in force.
  if (ReadTavrinSetting("MailServer", value)) ParseServerAddress(value, 25, settings.host, settings.port);
  ParseServerAddress(os::EnvironmentVariable("TAVRIN_MAIL_SERVER"), 25, settings.host, settings.port);
  if (ReadTavrinSetting("CommentsAddress", value)) settings.commentsAddress = value;
  if (ReadTavrinSetting("DownloadPage", value)) settings.downloadPage = value;
  return settings;
}

bool ConnectionTest() {
  const SWebServer server = WebServer();
  return os::HttpServerReachable(server.host, server.port);
}

std::string VoteRequest(int32_t productId, int32_t installedVersion, int32_t rating,
                        const std::string& guid) {
  char user[128];
  // The uid is up to 38 characters of the GUID, the length of one written with braces and hyphens,
  // then three numbers of at least four digits. Product 7 at version 120 appends "000701200001".
  std::snprintf(user, sizeof(user), "%.38s%.4d%.4d%.4d", guid.c_str(), productId, installedVersion, 1);
  char request[256];
  std::snprintf(request, sizeof(request), "stat/vote.php?prod_id=%.4d&uid=%s&rate=%d", productId, user,
                rating);
  return request;
}

void CDataLoader::Load(bool refresh) {
  // Emptying the store first keeps anything of the previous load from surviving when one of the
  // files is missing.
  m_data.Release();
  m_data.ReadCatalogue();

  std::vector<std::string> syncora = {TavrinProgramPath("Syncora")};
  if (refresh) syncora.emplace_back("/m");
  os::LaunchProgram(syncora);

  // The order matters: the votes are written into listing entries, and marking needs both the
  // catalogue read above and the listing.
  m_data.ReadListing();
  m_data.ReadVoting();
  m_data.MarkInstalled();

  // The folder must exist before FetchIcons stores files in it.
  os::MakeFolderPath(
      os::NativePath(os::SystemDirectory(product::kSystemDirectoryVariable) + "\\Tavrin\\Icons"));
  // One test up front spares a failing request for each missing icon when the server is down.
  if (ConnectionTest()) FetchIcons();

  m_actions.DetectDefaults();
  m_data.ReadNews();
  os::LaunchProgram({TavrinProgramPath("Rovel")});
}

void CDataLoader::FetchIcons() {
  os::CHttpClient client("IconsUpdate");
  if (!client.IsOpen()) {
    // The sink may be empty, and calling an empty std::function throws.
    if (m_showMessage) m_showMessage("Failed to update products icons!", "Error");
    return;
  }
  const std::string address = ServerAddress(WebServer());
  const std::string folder =
      os::NativePath(os::SystemDirectory(product::kSystemDirectoryVariable) + "\\Tavrin\\Icons");
  for (int32_t i = 0; i < m_data.ListingCount(); ++i) {
    const int32_t productId = m_data.ListingAt(i).productId;
    const std::string name = IconName(productId);
    const std::string path = folder + "/" + name;
    // An icon already on disk is kept and not compared with the server's. This also spares a
    // second download when an id is listed twice.
    if (os::PathExists(path)) continue;
    // Only a whole 200 answer becomes the icon; anything else is asked for
    // again at the next load.
    client.Download(address + "update/" + name, path);
  }
}

void CDataLoader::SendVote(int32_t productId, int32_t rating) {
  const int32_t record = m_data.Catalogue().FindById(productId);
  // The vote carries the installed version, so a product the catalogue does not hold cannot be
  // voted on.
  if (record < 0) return;
  if (!ConnectionTest()) return;
  os::CHttpClient client("Microsoft Internet Explorer");
  if (!client.IsOpen()) return;
  const std::string request =
      VoteRequest(productId, m_data.Catalogue().Version(record), rating, os::MachineGuid());
  client.Send(ServerAddress(WebServer()) + request);
}
