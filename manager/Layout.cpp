// List geometry, scrolling, panel texts and pictures.
#include "manager/Layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "shared/base/Text.h"

// Adding 2, half the divisor, rounds to the nearest pixel instead of down: at a character width of
// 6, 5 units are 7.5 pixels and give (30 + 2) / 4 = 8.
int SDialogUnits::X(int units) const {
  return (units * averageCharWidth + 2) / 4;
}

// Rounded the same way with half of 8: at height 13, 3 units give (39 + 4) / 8 = 5, where plain
// division would give 4.
int SDialogUnits::Y(int units) const {
  return (units * charHeight + 4) / 8;
}

SListSize ContentSize(const SListGeometry& list, int n, int panelWidth, int panelHeight, int scrollBarWidth) {
  SListSize size;
  size.scrolls = n > list.visibleItems;
  size.width = panelWidth + 10 + (size.scrolls ? scrollBarWidth : 0);
  // A short list still gets the height of its visible rows. Each row, the last included, brings
  // its gap: ten product panels of height 60 give 10 * 67 + 3 = 673.
  size.height = std::max(n, list.visibleItems) * (panelHeight + list.gap) + list.contentExtra;
  return size;
}

SListSize PlacedSize(const SListGeometry& list, int n, int panelWidth, int panelHeight, int scrollBarWidth) {
  SListSize size;
  size.scrolls = n > list.visibleItems;
  size.width = panelWidth + 10 + (size.scrolls ? scrollBarWidth : 0);
  // Here n affects only the width, through the scroll bar; seven product panels of height 60 give
  // 7 * 60 + 52 = 472 for any n.
  size.height = list.visibleItems * panelHeight + list.placeExtra;
  return size;
}

// The row pitch must match the one in ContentSize, or the last panels would not fit the content; 5
// pixels stay free above panel 0.
int PanelTop(const SListGeometry& list, int i, int panelHeight) {
  return i * (panelHeight + list.gap) + 5;
}

void CListScroll::Resize(int contentHeight, int clientHeight) {
  m_content = contentHeight;
  m_client = clientHeight;
  // Position 0 is valid for every range, so the new sizes need no clamping here.
  m_position = 0;
}

int CListScroll::Range() const {
  return std::max(m_content - m_client, 0);
}

// A twentieth of the range, but at least 5 pixels, so short ranges still move: 1000 gives 50, 60
// gives 5. MoveTo cuts a step that overshoots.
int CListScroll::LineStep() const {
  return std::max(Range() / 20, 5);
}

int CListScroll::PageStep() const {
  return std::max(Range() / 10, 5);
}

int CListScroll::MoveTo(int position) {
  const int old = m_position;
  // Range is never negative, which std::clamp needs for ordered bounds. The result is the distance
  // after clamping: at 95 of 100, a request for 105 moves the content by 5, not 10.
  m_position = std::clamp(position, 0, Range());
  return m_position - old;
}

int CListScroll::Apply(EAction action, int thumbPosition) {
  switch (action) {
    case EAction::LineUp:
      return MoveTo(m_position - LineStep());
    case EAction::LineDown:
      return MoveTo(m_position + LineStep());
    case EAction::PageUp:
      return MoveTo(m_position - PageStep());
    case EAction::PageDown:
      return MoveTo(m_position + PageStep());
    case EAction::Thumb:
      return MoveTo(thumbPosition);
    case EAction::Top:
    case EAction::Bottom:
    case EAction::EndScroll:
      return 0;
  }
  return 0;
}

int CListScroll::Wheel(int delta) {
  return Apply(delta < 0 ? EAction::LineDown : EAction::LineUp);
}

std::string PanelTitle(const char* title, int32_t version) {
  char text[256];
  // The version counts hundredths, and the two-digit remainder keeps its zero: 205 prints as 2.05.
  std::snprintf(text, sizeof(text), "%s %d.%.2d", title, version / 100, version % 100);
  // Runs on the formatted copy, so the caller's title stays unchanged.
  for (char* c = text; *c; ++c)
    if (*c == '_') *c = ' ';
  return text;
}

std::string NewsDate(const SNewsItem& item) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.2d-%.2d-%.4d", item.day, item.month, item.year);
  return text;
}

std::string NewsText(const SNewsItem& item) {
  // Cut at 255 characters, as every formatted text.
  std::string text = std::string(20, ' ') + std::string(item.text, strnlen(item.text, sizeof(item.text)));
  // The twenty leading spaces count towards the limit, which leaves 235 characters of news.
  if (text.size() > 255) text.resize(255);
  return text;
}

bool NewsHasLink(const SNewsItem& item) {
  // strnlen bounds the read by the array, so a link that fills it without a terminator is still
  // read correctly.
  return !ascii::EqualsIgnoreCase(std::string_view(item.link, strnlen(item.link, sizeof(item.link))),
                                  "nolink");
}

bool IsOpenableLink(const char* link) {
  auto startsWith = [link](const char* scheme) { return ascii::StartsWithIgnoreCase(link, scheme); };
  // The null test must come before the loop and before startsWith is called, since both read the
  // link.
  if (!link) return false;
  // Nothing that could read as an option of the opener or break its line.
  for (const char* c = link; *c; ++c)
    if (static_cast<unsigned char>(*c) <= 0x20 || *c == 0x7f) return false;
  return (startsWith("http://") && link[7]) || (startsWith("https://") && link[8]) ||
         (startsWith("mailto:") && link[7]);
}

int RatingPicture(int32_t rating) {
  switch (rating) {
    case 1:
      return 173;
    case 2:
      return 170;
    case 3:
      return 171;
    case 4:
      return 172;
    // A rating of 5 lands here together with unrated and out-of-range values, so StarsOf reads the
    // picture back as 5 for all of them.
    default:
      return 169;
  }
}

int RateBoxPicture(int k) {
  // Ordered by box number; StarsOf must keep the reverse mapping, so that box 2 gives 165 and 165
  // gives 2 stars.
  static const int pictures[5] = {168, 165, 166, 167, 164};
  return (k >= 1 && k <= 5) ? pictures[k - 1] : 0;
}

int StarsOf(int picture) {
  switch (picture) {
    case 173:
    case 168:
      return 1;
    case 170:
    case 165:
      return 2;
    case 171:
    case 166:
      return 3;
    case 172:
    case 167:
      return 4;
    case 169:
    case 164:
      return 5;
    default:
      return 0;
  }
}

bool IsCurrentDefault(const SListedProduct& entry, int32_t currentScreensaver, int32_t currentWallpaper) {
  auto kindIs = [&entry](char a, char b) {
    // Matches exactly two letters in either case; the && chain stops at the first mismatch, so a
    // shorter kind is not read past its terminator.
    return ascii::LowerAscii(entry.kind[0]) == a && ascii::LowerAscii(entry.kind[1]) == b &&
           entry.kind[2] == '\0';
  };
  if (kindIs('s', 's')) return entry.productId == currentScreensaver;
  if (kindIs('a', 'd')) return entry.productId == currentWallpaper;
  return false;
}

SPanelPictures PicturesFor(bool installed, bool isDefault, int32_t rating) {
  SPanelPictures pictures{};
  // The default state counts only for an installed product: one that is not installed gets 135
  // even when isDefault is true.
  pictures.setDefault = installed ? (isDefault ? 143 : 137) : 135;
  pictures.configure = installed ? 139 : 138;
  pictures.rate = installed ? 174 : 175;
  pictures.uninstall = installed ? 141 : 140;
  pictures.rating = RatingPicture(rating);
  return pictures;
}

// The result is a string literal and never null, so callers can keep the pointer and must not free
// it.
const char* PanelTooltip(int controlId) {
  switch (controlId) {
    case 1014:
    case 1007:
      return "Click here to view description";
    case 1018:
      return "Click here to set default";
    case 1017:
      return "Click here to configure";
    case 1016:
      return "Click here to rate product";
    case 1015:
      return "Click here to uninstall product";
    case 1008:
      return "Click here to download product";
    case 1010:
      return "Click here to update product";
    case 1052:
      return "Product rating";
    default:
      return "";
  }
}
