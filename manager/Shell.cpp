// The main window's logic.
#include "manager/Shell.h"

#include "os/Launch.h"
#include "os/Paths.h"
#include "os/Settings.h"
#include "shared/base/Product.h"

namespace {

// Start reads and SetAutorun writes the autostart entry under this one name; the two must agree
// for the check box to show the stored state.
constexpr const char* kTrayEntry = "TavrinTray";

}  // namespace

bool IsWindowMessage(int message) {
  // A plain range test is enough because the four messages run without a gap from 1034 to 1037. A
  // message added outside that range would not be recognised.
  return message >= kMessageReload && message <= kMessageStartupLoad;
}

// Members are built in the order the class declares them. m_data must stay ahead of m_actions and
// m_loader, which are handed references to it, and m_actions ahead of m_loader.
CTavrinShell::CTavrinShell(CDataLoader::MessageSink showMessage)
    : m_actions(m_data), m_loader(m_data, m_actions, std::move(showMessage)) {}

const char* CTavrinShell::KindOf(int outer) {
  if (outer == kTabScreensavers) return "ss";
  if (outer == kTabWallpapers) return "ad";
  // Null tells ShowTab and InnerTabFor that the tab is not a product page.
  return nullptr;
}

void CTavrinShell::Start() {
  // A file that exists but is too short also fails to read, and is replaced by the defaults.
  if (!ReadStartupOptions(m_startup)) {
    m_startup = SStartupOptions{};
    WriteStartupOptions(m_startup);
  }
  m_autorun = !os::ReadAutostart(kTrayEntry).empty();
}

SPage CTavrinShell::ShowTab(int outer, int inner) {
  m_actions.DetectDefaults();
  SPage page;
  page.outer = outer;
  page.inner = inner;
  // These two are set for product pages; the Settings and News branches switch them off again.
  page.innerTabs = true;
  page.startupGroup = true;
  if (const char* kind = KindOf(outer)) {
    page.kind = kind;
    page.products = true;
    const bool installed = inner == kTabInstalled;
    const int32_t count = m_data.CountOf(kind, installed);
    page.entries.reserve(static_cast<size_t>(count));
    // CountOf and EntryAt apply the same Matches test, so each k below the count finds an entry.
    for (int32_t k = 0; k < count; ++k) page.entries.push_back(m_data.EntryAt(kind, installed, k));
    page.notes = installed && count == 0;
    page.startupChecked =
        (outer == kTabScreensavers ? m_startup.changeScreensaver : m_startup.changeWallpaper) != 0;
  } else if (outer == kTabSettings) {
    page.commentsAddress = CommentsAddress();
    page.innerTabs = false;
    page.startupGroup = false;
    page.settings = true;
  } else {
    // An outer tab with no other branch lands here and is shown as News, so page.outer can differ
    // from the tab asked for.
    page.outer = kTabNews;
    page.innerTabs = false;
    page.startupGroup = false;
    page.news = true;
  }
  return page;
}

int CTavrinShell::InnerTabFor(int outer, int currentInner) {
  const char* kind = KindOf(outer);
  // Before the first load the listing is empty, so a product page opens on "Try It!".
  if (kind && m_data.CountOf(kind, true) == 0) return kTabTryIt;
  return currentInner;
}

bool CTavrinShell::HandleMessage(int message) {
  switch (message) {
    case kMessageReload:
    case kMessageStartupLoad:
      // A start-up load is an ordinary reload: false means the catalogue updater is started
      // without "/m".
      m_loader.Load(false);
      return true;
    case kMessageRefresh:
      m_loader.Load(true);
      return true;
    case kMessageDetectDefaults:
      m_actions.DetectDefaults();
      return false;
    default:
      return false;
  }
}

bool CTavrinShell::ToggleStartupOption(int outer) {
  uint8_t* option = nullptr;
  if (outer == kTabScreensavers) option = &m_startup.changeScreensaver;
  if (outer == kTabWallpapers) option = &m_startup.changeWallpaper;
  // Tabs without an option change nothing and write no file.
  if (!option) return false;
  *option = *option ? 0 : 1;
  // The whole structure is written, so the other option and the reserved bytes keep the values
  // they were read with.
  WriteStartupOptions(m_startup);
  return *option != 0;
}

void CTavrinShell::SetAutorun(bool on) {
  // Off is written as an empty command, which Start reads back as no autorun. The flag follows
  // only a successful write, so after a failure Autorun still gives the former state.
  if (os::WriteAutostart(kTrayEntry, "TavrinTray", on ? TavrinProgramPath("TavrinTray") : std::string()))
    m_autorun = on;
}

void CTavrinShell::StartTray() {
  os::LaunchProgram({TavrinProgramPath("TavrinTray")});
}

void CTavrinShell::OpenHelp() {
  // No help viewer of this desktop reads ".chm": the page of the same name
  // in HTML stands in for a missing one.
  std::string help =
      os::NativePath(os::SystemDirectory(product::kSystemDirectoryVariable) + "\\Tavrin\\Help\\help.chm");
  if (!os::PathExists(help)) help = os::PathWithExtension(help, "html");
  // When neither form of the page exists, nothing is opened.
  if (os::PathExists(help)) os::OpenDocument(help);
}

std::string CTavrinShell::CommentsAddress() {
  return MailSettings().commentsAddress;
}

std::string CTavrinShell::UserAddress() {
  char address[256] = {0};
  if (!ReadUserAddress(address)) return {};
  return address;
}

SMailBox CTavrinShell::SendMail(const SMailForm& form, const os::WaitCallback& wait) {
  const SMailSettings settings = MailSettings();
  // A comment form does not use form.to; only a recommendation goes to the address the user typed.
  if (form.comment) return SendComments(settings, form.from, form.text, wait);
  return SendRecommendation(settings, form.from, form.to, form.text, wait);
}

SAboutText AboutText() {
  SAboutText about;
  about.title = "About Corvane Tavrin";
  about.name = "Tavrin";
  about.version = "Version 1.0";
  about.note = "The theme manager of the Corvane desktop themes.";
  return about;
}
