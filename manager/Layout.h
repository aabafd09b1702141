#pragma once
// The arithmetic of the manager's windows, free of any window system: dialog
// units, the sizes of the product and news lists, their scrolling, the texts
// of the panels and the pictures they show.
#include <cstdint>
#include <string>

#include "manager/ManagerData.h"

// Dialog units to pixels from the dialog font's metrics, as dialogs do: a
// horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height.
struct SDialogUnits {
  int averageCharWidth = 6;  // pixels
  int charHeight = 13;       // pixels
  int X(int units) const;
  int Y(int units) const;
};

// The two lists: products show seven panels at once, news four.
struct SListGeometry {
  int visibleItems;  // 7 or 4
  int gap;           // vertical gap between panels: 7 or 6
  int contentExtra;  // 3 or 4: height of the content beyond its rows
  int placeExtra;    // 52 or 28: height of the placed list beyond the visible panels
};
constexpr SListGeometry kProductList{7, 7, 3, 52};
constexpr SListGeometry kNewsList{4, 6, 4, 28};

struct SListSize {
  int width = 0;
  int height = 0;
  bool scrolls = false;
};

// The list sized to its content for n panels of W x H.
SListSize ContentSize(const SListGeometry& list, int n, int panelWidth, int panelHeight, int scrollBarWidth);
// The list as placed in the main window: exactly the visible panels tall.
SListSize PlacedSize(const SListGeometry& list, int n, int panelWidth, int panelHeight, int scrollBarWidth);
// The top of panel i inside the list.
int PanelTop(const SListGeometry& list, int i, int panelHeight);

// Vertical scrolling of a list whose content is taller than its client area.
class CListScroll {
 public:
  enum class EAction { LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom, EndScroll };

  // On a resize: the content height and the client height; position 0.
  void Resize(int contentHeight, int clientHeight);
  int Range() const;  // content height - client height, never below 0
  int LineStep() const;
  int PageStep() const;
  int Position() const { return m_position; }
  // The new position after the action (the thumb's position for Thumb);
  // returns how far the content moved (new - old).
  int Apply(EAction action, int thumbPosition = 0);
  // One line step per wheel message: down for a negative delta.
  int Wheel(int delta);

 private:
  int MoveTo(int position);

  int m_content = 0;
  int m_client = 0;
  int m_position = 0;
};

// "%s %d.%0.2d" with the title and the version, underscores turned to spaces.
std::string PanelTitle(const char* title, int32_t version);
// "%0.2d-%0.2d-%0.4d" with day, month, year.
std::string NewsDate(const SNewsItem& item);
// The news text after twenty spaces, which keep the date's place clear.
std::string NewsText(const SNewsItem& item);
// "More..." of a news item opens its link unless it is "nolink" (any case).
bool NewsHasLink(const SNewsItem& item);
// Only web and mail addresses are opened from the downloaded news.
bool IsOpenableLink(const char* link);

// The pictures of a product panel by their numbers.
struct SPanelPictures {
  int setDefault;  // 135, 137 or 143
  int configure;   // 138 or 139
  int rate;        // 175 or 174
  int uninstall;   // 140 or 141
  int rating;      // 173, 170, 171, 172 or 169
};
SPanelPictures PicturesFor(bool installed, bool isDefault, int32_t rating);
// Is this entry the current screensaver or wallpaper?
bool IsCurrentDefault(const SListedProduct& entry, int32_t currentScreensaver, int32_t currentWallpaper);
// The picture of the rating: 173 for 1, 170 for 2, 171 for 3, 172 for 4,
// 169 for anything else.
int RatingPicture(int32_t rating);
// The picture on the rate dialog's box k (1 to 5).
int RateBoxPicture(int k);
// The number of stars a rating picture or rate box shows.
int StarsOf(int picture);

// Tooltip texts of a panel's controls by id; "" for none.
const char* PanelTooltip(int controlId);
