// The window arithmetic: list sizes, scrolling, panel texts and pictures.
#include <gtest/gtest.h>

#include <cstring>

#include "manager/Layout.h"

namespace {

// A panel's size in pixels as the small font gives it in the DialogUnits test: 182 by 32 units
// become 273 by 52.
constexpr int W = 273, H = 52, kScrollBar = 15;

// Seven panels fit without scrolling. A panel takes its height plus 7, and the list adds 3, so
// seven need 7 * 59 + 3 = 416 pixels.
TEST(ListSize, ProductListScrollsFromEightPanels) {
  const SListSize seven = ContentSize(kProductList, 7, W, H, kScrollBar);
  EXPECT_FALSE(seven.scrolls);
  EXPECT_EQ(seven.width, W + 10);
  // The same 416 written another way: 7 * 52 + 52, where the last 52 is seven gaps of 7 plus 3.
  EXPECT_EQ(PlacedSize(kProductList, 7, W, H, kScrollBar).height, 7 * H + 52);
  // An empty list is as high as one with seven panels, so the content never becomes smaller than
  // the placed window.
  EXPECT_EQ(ContentSize(kProductList, 0, W, H, kScrollBar).height, 7 * (H + 7) + 3);

  const SListSize eight = ContentSize(kProductList, 8, W, H, kScrollBar);
  EXPECT_TRUE(eight.scrolls);
  // The scroll bar is added to the width instead of being taken from the panels: 273 + 10 + 15 =
  // 298.
  EXPECT_EQ(eight.width, W + 10 + kScrollBar);
  EXPECT_EQ(eight.height, 8 * (H + 7) + 3);
  EXPECT_EQ(PlacedSize(kProductList, 8, W, H, kScrollBar).width, W + 10 + kScrollBar);
  EXPECT_EQ(PanelTop(kProductList, 2, H), 2 * (H + 7) + 5);
}

// The news list follows the same scheme with a gap of 6 and room for four items: 4 * 58 + 4 = 236.
TEST(ListSize, NewsListScrollsFromFiveItems) {
  const SListSize four = ContentSize(kNewsList, 4, W, H, kScrollBar);
  EXPECT_FALSE(four.scrolls);
  EXPECT_EQ(four.width, W + 10);
  EXPECT_EQ(four.height, 4 * (H + 6) + 4);
  EXPECT_EQ(ContentSize(kNewsList, 0, W, H, kScrollBar).height, four.height);
  const SListSize five = ContentSize(kNewsList, 5, W, H, kScrollBar);
  EXPECT_TRUE(five.scrolls);
  EXPECT_EQ(five.width, W + 10 + kScrollBar);
  EXPECT_EQ(five.height, 5 * (H + 6) + 4);
  // A fifth item makes the content 294 high, but the placed window stays at 4 * 52 + 28 = 236.
  EXPECT_EQ(PlacedSize(kNewsList, 5, W, H, kScrollBar).height, 4 * H + 28);
  EXPECT_EQ(PanelTop(kNewsList, 1, H), H + 6 + 5);
}

// Apply and Wheel return the distance moved, not the new position, so a step cut off at an end
// returns less than its full size.
TEST(ListScroll, StepsStayInsideTheRange) {
  CListScroll scroll;
  scroll.Resize(1000, 400);  // R = 600: line 30, page 60
  EXPECT_EQ(scroll.LineStep(), 30);
  EXPECT_EQ(scroll.PageStep(), 60);
  EXPECT_EQ(scroll.Apply(CListScroll::EAction::LineUp), 0);  // never above 0
  EXPECT_EQ(scroll.Apply(CListScroll::EAction::LineDown), 30);
  EXPECT_EQ(scroll.Apply(CListScroll::EAction::PageDown), 60);
  // A wheel turn of -120 moves one line down and +120 one line up.
  EXPECT_EQ(scroll.Wheel(-120), 30);
  EXPECT_EQ(scroll.Wheel(120), -30);
  EXPECT_EQ(scroll.Position(), 90);
  EXPECT_EQ(scroll.Apply(CListScroll::EAction::Bottom), 0);  // ignored
  // Thumb takes a target position: from 90 to 590 is a move of 500. The page step after it would
  // reach 650 and is cut to 600, leaving 10.
  EXPECT_EQ(scroll.Apply(CListScroll::EAction::Thumb, 590), 500);
  EXPECT_EQ(scroll.Apply(CListScroll::EAction::PageDown), 10);  // never below R
  EXPECT_EQ(scroll.Position(), 600);
  // 5000 is cut to the range of 600, where the list already stands, so nothing moves.
  EXPECT_EQ(scroll.Apply(CListScroll::EAction::Thumb, 5000), 0);

  scroll.Resize(480, 400);  // R = 80: the steps are at least 5 pixels
  // Resizing goes back to the top; merely cutting 600 to the new range would have given 80.
  EXPECT_EQ(scroll.Position(), 0);
  // A twentieth of 80 would be 4, so the lower limit of 5 applies; the page step, a tenth, is 8
  // and stays.
  EXPECT_EQ(scroll.LineStep(), 5);
  EXPECT_EQ(scroll.PageStep(), 8);
}

// The version is split into hundreds and a two-digit rest, so 5 gives 0.05 and 1230 gives 12.30.
// Underscores in the name become spaces.
TEST(PanelText, TitleAndVersion) {
  EXPECT_EQ(PanelTitle("Voda_Ravade", 108), "Voda Ravade 1.08");
  EXPECT_EQ(PanelTitle("Ember", 5), "Ember 0.05");
  EXPECT_EQ(PanelTitle("Ember", 1230), "Ember 12.30");
}

TEST(PanelPictures, ByStateDefaultAndRating) {
  // In the grey state the set-default picture stays 135 although the second argument marks the
  // product as the default.
  const SPanelPictures grey = PicturesFor(false, true, 3);
  EXPECT_EQ(std::vector<int>({grey.setDefault, grey.configure, grey.rate, grey.uninstall}),
            std::vector<int>({135, 138, 175, 140}));
  const SPanelPictures coloured = PicturesFor(true, false, 3);
  EXPECT_EQ(std::vector<int>({coloured.setDefault, coloured.configure, coloured.rate, coloured.uninstall}),
            std::vector<int>({137, 139, 174, 141}));
  EXPECT_EQ(PicturesFor(true, true, 3).setDefault, 143);

  // A rating outside 1 to 5 gets the picture of five stars, so no value leaves a panel without
  // one.
  const int ratings[][2] = {{1, 173}, {2, 170}, {3, 171}, {4, 172}, {5, 169}, {0, 169}, {-3, 169}, {9, 169}};
  for (const auto& r : ratings) EXPECT_EQ(RatingPicture(r[0]), r[1]) << r[0];
  for (int k = 1; k <= 5; ++k) {
    // StarsOf takes pictures of both sets, the rate box and the panel, and must give the same star
    // count for either.
    EXPECT_EQ(StarsOf(RateBoxPicture(k)), k);
    EXPECT_EQ(StarsOf(RatingPicture(k)), k);
  }
}

// The second argument is compared for kind "SS" and the third for "ad"; -1 stands for no default.
// Another kind matches neither, even when both hold its id.
TEST(PanelPictures, DefaultMarkerFollowsTheKind) {
  SListedProduct entry{};
  entry.productId = 7;
  std::strcpy(entry.kind, "SS");
  EXPECT_TRUE(IsCurrentDefault(entry, 7, -1));
  EXPECT_FALSE(IsCurrentDefault(entry, -1, 7));
  std::strcpy(entry.kind, "ad");
  EXPECT_TRUE(IsCurrentDefault(entry, -1, 7));
  EXPECT_FALSE(IsCurrentDefault(entry, 7, -1));
  std::strcpy(entry.kind, "xx");
  EXPECT_FALSE(IsCurrentDefault(entry, 7, 7));
}

TEST(NewsText, DateTextAndLinks) {
  SNewsItem item{};
  item.year = 2004;
  item.month = 6;
  item.day = 30;
  std::strcpy(item.text, "New theme");
  std::strcpy(item.link, "NoLink");
  EXPECT_EQ(NewsDate(item), "30-06-2004");
  // The twenty leading blanks belong to the returned text, and the date comes separately from
  // NewsDate.
  EXPECT_EQ(NewsText(item), std::string(20, ' ') + "New theme");
  EXPECT_FALSE(NewsHasLink(item));
  // Only the whole word means no link: a longer word and a shorter one both count as links.
  for (const char* link : {"nolinks", "no", "http://x.example/"}) {
    std::strcpy(item.link, link);
    EXPECT_TRUE(NewsHasLink(item)) << link;
  }

  // A link opens if it starts with http, https or mailto in either letter case, has something
  // after the scheme and holds no blank. Paths and options are refused, since the text comes from
  // a news file.
  const struct {
    const char* link;
    bool opens;
  } links[] = {
      {"http://www.corvane.example/news", true},
      {"HTTPS://x.example/a?b=c", true},
      {"mailto:news@corvane.example", true},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"--help", false},
      {"javascript:alert(1)", false},
      {"http://", false},
      {"http://a.example/ b", false},
      {"", false},
  };
  for (const auto& l : links) EXPECT_EQ(IsOpenableLink(l.link), l.opens) << l.link;
}

// Horizontal units are quarters of the character width and vertical ones eighths of its height:
// 182 * 6 / 4 = 273 and 32 * 13 / 8 = 52.
TEST(DialogUnits, FollowTheFontMetrics) {
  const SDialogUnits small{6, 13}, large{12, 26};
  EXPECT_EQ(small.X(182), 273);
  EXPECT_EQ(small.Y(32), 52);
  EXPECT_EQ(large.X(182), 2 * small.X(182));
  EXPECT_EQ(large.Y(32), 2 * small.Y(32));
}

}  // namespace
