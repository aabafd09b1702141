#pragma once
// The main window's logic without the window: what each page shows, the tab
// rules, the reloads asked for by buttons and by other programs' messages,
// the start-up options and the autostart entry, help and about.
#include <cstdint>
#include <string>
#include <vector>

#include "manager/Actions.h"
#include "manager/ManagerData.h"
#include "manager/Online.h"
#include "manager/StateFiles.h"
#include "manager/mail/MailForms.h"

// The window's title, which other programs find it by.
constexpr const char* kMainWindowTitle = "Corvane Tavrin";

// Messages other programs (and the window itself) send to the main window.
enum EWindowMessage : int {
  kMessageReload = 1034,          // reload without refreshing the data bases
  kMessageDetectDefaults = 1035,  // the current screensaver or wallpaper changed
  kMessageRefresh = 1036,         // as the "Refresh" button
  kMessageStartupLoad = 1037,     // the first load after start-up
};
bool IsWindowMessage(int message);

enum EOuterTab : int { kTabNews = 0, kTabScreensavers = 1, kTabWallpapers = 2, kTabSettings = 3 };
enum EInnerTab : int { kTabInstalled = 0, kTabTryIt = 1 };

// What a page shows after ShowTab.
struct SPage {
  int outer = kTabNews;
  int inner = kTabInstalled;
  bool innerTabs = false;     // the vertical inner tabs
  bool startupGroup = false;  // "StartUp Random" with its check box
  bool startupChecked = false;
  bool settings = false;       // the controls of the Settings page
  bool notes = false;          // "Here products appear after uploading," ...
  bool products = false;       // the product list
  bool news = false;           // the news list
  const char* kind = nullptr;  // "ss" or "ad" on a product page
  std::vector<SListedProduct> entries;
  std::string commentsAddress;  // the Settings page's disabled "To e-mail:"
};

// The fields of one of the Settings page's mail forms.
struct SMailForm {
  std::string from;
  std::string to;
  std::string text;
  bool comment = false;  // "Send your comments" rather than "Tell a friend"
};

class CTavrinShell {
 public:
  explicit CTavrinShell(CDataLoader::MessageSink showMessage);

  CManagerData& Data() { return m_data; }
  CProductActions& Actions() { return m_actions; }
  CDataLoader& Loader() { return m_loader; }

  // Reads random.dat (writing it at once when it is missing) and the
  // autostart entry.
  void Start();
  // The page for outer and inner tab.
  SPage ShowTab(int outer, int inner);
  // The inner tab to select when the user picks an outer tab: "Try It!" on a
  // product page with nothing of its kind installed, else the current one.
  int InnerTabFor(int outer, int currentInner);
  // Carries out a message's load or detection; true when the page must be
  // shown again (all but kMessageDetectDefaults, which only needs the
  // default markers refreshed).
  bool HandleMessage(int message);

  // "Change theme on startup" on the Screensavers (byte 0) or Wallpapers
  // (byte 1) page; writes random.dat anew. Returns the new state.
  bool ToggleStartupOption(int outer);
  const SStartupOptions& StartupOptions() const { return m_startup; }

  // "Run in tray every launch": the autostart entry of the tray program.
  bool Autorun() const { return m_autorun; }
  void SetAutorun(bool on);

  void StartTray();
  void OpenHelp();

  // The Settings page's comments address (the disabled "To e-mail:").
  static std::string CommentsAddress();
  // The "From e-mail:" boxes' text from userinfo.dat, "" when there is none.
  static std::string UserAddress();

  // Sends a mail form and gives the message box that reports it; wait is
  // called while the mail server is waited for.
  static SMailBox SendMail(const SMailForm& form, const os::WaitCallback& wait = {});

 private:
  static const char* KindOf(int outer);

  CManagerData m_data;
  CProductActions m_actions;
  CDataLoader m_loader;
  SStartupOptions m_startup;
  bool m_autorun = false;
};

// The texts of the About box.
struct SAboutText {
  std::string title;
  std::string name;
  std::string version;
  std::string note;
};
SAboutText AboutText();
