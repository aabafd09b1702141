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

std::string ServerAddress(const SWebServer& server) {
  return "http://" + server.host + ":" + std::to_string(server.port) + "/";
}

std::string IconName(int32_t productId) {
  char name[32];
  std::snprintf(name, sizeof(name), "ico_%.4d.bmp", productId);
  return name;
}

}  // namespace

bool ParseWebServer(const std::string& text, SWebServer& server) {
  if (text.empty()) return false;
  const size_t colon = text.rfind(':');
  std::string host = text;
  int port = 80;
  if (colon != std::string::npos) {
    host = text.substr(0, colon);
    const std::string digits = text.substr(colon + 1);
    if (digits.empty() || digits.size() > 5) return false;
    for (char c : digits)
      if (c < '0' || c > '9') return false;
    port = std::atoi(digits.c_str());
    if (port < 1 || port > 65535) return false;
  }
  if (host.empty()) return false;
  for (char c : host) {
    const bool allowed =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!allowed) return false;
  }
  server.host = host;
  server.port = port;
  return true;
}

SWebServer WebServer() {
  SWebServer server;
  if (ParseWebServer(os::EnvironmentVariable("TAVRIN_WEB_SERVER"), server)) return server;
  std::string setting;
  if (os::ReadSetting("Tavrin", os::EHive::CurrentUser, "Software\\Corvane\\Tavrin", "WebServer", setting) &&
      ParseWebServer(setting, server))
    return server;
  server.host = kVendorHost;
  server.port = 80;
  return server;
}

bool ConnectionTest() {
  const SWebServer server = WebServer();
  return os::HttpServerReachable(server.host, server.port);
}

std::string VoteRequest(int32_t productId, int32_t installedVersion, int32_t rating,
                        const std::string& guid) {
  char user[128];
  std::snprintf(user, sizeof(user), "%.38s%.4d%.4d%.4d", guid.c_str(), productId, installedVersion, 1);
  char request[256];
  std::snprintf(request, sizeof(request), "stat/vote.php?prod_id=%.4d&uid=%s&rate=%d", productId, user,
                rating);
  return request;
}

void CDataLoader::Load(bool refresh) {
  m_data.Release();
  m_data.ReadCatalogue();

  std::vector<std::string> syncora = {TavrinProgramPath("Syncora")};
  if (refresh) syncora.emplace_back("/m");
  os::LaunchProgram(syncora);

  m_data.ReadListing();
  m_data.ReadVoting();
  m_data.MarkInstalled();

  os::MakeFolderPath(
      os::NativePath(os::SystemDirectory(product::kSystemDirectoryVariable) + "\\Tavrin\\Icons"));
  if (ConnectionTest()) FetchIcons();

  m_actions.DetectDefaults();
  m_data.ReadNews();
  os::LaunchProgram({TavrinProgramPath("Rovel")});
}

void CDataLoader::FetchIcons() {
  os::CHttpClient client("IconsUpdate");
  if (!client.IsOpen()) {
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
    if (os::PathExists(path)) continue;
    // Only a whole 200 answer becomes the icon; anything else is asked for
    // again at the next load.
    client.Download(address + "update/" + name, path);
  }
}

void CDataLoader::SendVote(int32_t productId, int32_t rating) {
  const int32_t record = m_data.Catalogue().FindById(productId);
  if (record < 0) return;
  if (!ConnectionTest()) return;
  os::CHttpClient client("Microsoft Internet Explorer");
  if (!client.IsOpen()) return;
  const std::string request =
      VoteRequest(productId, m_data.Catalogue().Version(record), rating, os::MachineGuid());
  client.Send(ServerAddress(WebServer()) + request);
}
