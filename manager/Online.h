#pragma once
// The data load with the sibling updaters and the icon downloads, and the
// vote sent to the vendor's web server.
#include <cstdint>
#include <functional>
#include <string>

#include "manager/Actions.h"
#include "manager/ManagerData.h"
#include "manager/mail/MailForms.h"

struct SWebServer {
  std::string host;
  int port = 80;
};

// A server address as a setting or the environment gives it: "host",
// "host:port" (port 1 to 65535) or "[v6 address]:port"; a host name of
// letters, digits, '.' and '-' only. "host" alone takes defaultPort. False,
// leaving host and port alone, for anything else.
bool ParseServerAddress(const std::string& text, int defaultPort, std::string& host, int& port);
// TAVRIN_WEB_SERVER when it parses, else the setting "WebServer" of the
// user's "Software\Corvane\Tavrin" key, else the vendor's host on port 80.
SWebServer WebServer();
// The mail forms' server, comments address and download page: the settings
// "MailServer", "CommentsAddress" and "DownloadPage" of the same key where
// they are set, TAVRIN_MAIL_SERVER over the server, else the vendor's values.
SMailSettings MailSettings();
// True when the vendor's web server accepts a connection.
bool ConnectionTest();

// The request object of a vote, exactly as it goes on the request line after
// the server's address: "stat/vote.php?prod_id=...&uid=...&rate=...".
std::string VoteRequest(int32_t productId, int32_t installedVersion, int32_t rating, const std::string& guid);

class CDataLoader {
 public:
  // Shows a message to the user: the text and the caption.
  using MessageSink = std::function<void(const char* text, const char* caption)>;

  CDataLoader(CManagerData& data, CProductActions& actions, MessageSink showMessage)
      : m_data(data), m_actions(actions), m_showMessage(std::move(showMessage)) {}

  // Replaces the whole data store: starts the catalogue updater (with "/m"
  // on a refresh), reads the catalogue and the listing, fetches the missing
  // icons, detects the defaults, reads the news and starts the manager's
  // updater.
  void Load(bool refresh);
  // Fetches the icon of every listed product whose icon file is missing.
  void FetchIcons();
  // Sends a user's rating of an installed product; dropped silently when the
  // server cannot be reached.
  void SendVote(int32_t productId, int32_t rating);

 private:
  CManagerData& m_data;
  CProductActions& m_actions;
  MessageSink m_showMessage;
};
