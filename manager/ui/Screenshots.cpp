// Screenshots of the pages.
#include "manager/ui/Screenshots.h"

#include <QtWidgets/QApplication>

namespace ui {

namespace {

// Brings the window to each page in a fixed table of outer and inner tabs and grabs it as a PNG,
// then does the same for the rate pop-up. Pending events are handled before each grab, so that
// layout and painting queued by the page change are in the picture.
bool Save(QWidget& widget, const std::string& folder, const char* name) {
  QApplication::processEvents();
  return widget.grab().save(QString::fromStdString(folder + "/tavrin-" + name + ".png"), "PNG");
}

}  // namespace

bool SaveScreenshots(CTavrinWindow& window, const std::string& folder) {
  struct SPageShot {
    int outer, inner;
    const char* name;
  } pages[] = {
      {kTabNews, kTabInstalled, "news"},
      {kTabScreensavers, kTabInstalled, "screensavers"},
      {kTabScreensavers, kTabTryIt, "screensavers-try-it"},
      {kTabWallpapers, kTabInstalled, "wallpapers"},
      {kTabWallpapers, kTabTryIt, "wallpapers-try-it"},
      {kTabSettings, kTabInstalled, "settings"},
  };
  bool ok = true;
  for (const SPageShot& page : pages) {
    window.ShowTab(page.outer, page.inner);
    // Save stands before ok, so a page that failed does not keep the later ones from being
    // written.
    ok = Save(window, folder, page.name) && ok;
  }
  CRateDialog rate(&window, DialogUnitsOf(window.font()));
  rate.show();
  ok = Save(rate, folder, "rate") && ok;
  rate.BoxOf(1)->click();
  return ok;
}

}  // namespace ui
