// When the wallpaper is seen: covering by the union of windows, the pause
// rules for drawing and the soundtrack, the views of the monitors, and the
// watch that looks at the desktop between frames.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/DesktopVisibility.h"
#include "engine/platform/DesktopWatch.h"

namespace {

using os::SCoveringWindow;
using os::SDesktopState;
using os::SWindowRect;

SDesktopState State(std::vector<SWindowRect> monitors, std::vector<SCoveringWindow> windows,
                    bool blanked = false) {
  SDesktopState state;
  state.known = true;
  state.blanked = blanked;
  for (const SWindowRect& m : monitors) state.monitors[state.monitorCount++] = m;
  for (const SCoveringWindow& w : windows) state.windows[state.windowCount++] = w;
  return state;
}

TEST(DesktopVisibility, AnAreaIsCoveredOnlyByWindowsThatLeaveNoGap) {
  const SWindowRect area{100, 50, 200, 100};
  struct SCase {
    const char* what;
    std::vector<SCoveringWindow> windows;
    bool covered;
  } cases[] = {
      {"no window", {}, false},
      {"exactly", {{{100, 50, 200, 100}, false}}, true},
      {"a larger one", {{{0, 0, 1000, 1000}, false}}, true},
      {"elsewhere", {{{400, 400, 50, 50}, false}}, false},
      {"one pixel short", {{{100, 50, 200, 99}, false}}, false},
      {"two halves", {{{100, 50, 100, 100}, false}, {{200, 50, 100, 100}, false}}, true},
      {"two halves and a gap", {{{100, 50, 99, 100}, false}, {{200, 50, 100, 100}, false}}, false},
      {"rows of different widths",
       {{{50, 50, 300, 40}, false}, {{100, 90, 120, 60}, false}, {{220, 80, 80, 70}, false}},
       true},
      {"a frame around a hole",
       {{{100, 50, 200, 30}, false},
        {{100, 120, 200, 30}, false},
        {{100, 50, 60, 100}, false},
        {{240, 50, 60, 100}, false}},
       false},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(IsAreaCovered(area, c.windows.data(), static_cast<int32_t>(c.windows.size())), c.covered)
        << c.what;
  EXPECT_TRUE(IsAreaCovered({0, 0, 0, 10}, nullptr, 0)) << "an empty area";
}

TEST(DesktopVisibility, DrawingPausesWhenEveryMonitorIsHiddenOrTheScreenIsBlanked) {
  // Two monitors side by side; the wallpaper spans both.
  const std::vector<SWindowRect> monitors{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  const SWindowRect wallpaper{0, 0, 3200, 1080};
  const SCoveringWindow fullLeft{{0, 0, 1920, 1080}, true};
  const SCoveringWindow maximisedRight{{1920, 0, 1280, 1024}, false};
  const SCoveringWindow small{{10, 10, 300, 200}, true};  // says full screen, fills nothing
  struct SCase {
    const char* what;
    SDesktopState state;
    bool pauseCovered;
    bool pauseMusic;
    bool drawingPaused;
    bool musicPaused;
  } cases[] = {
      {"open desktop", State(monitors, {}), true, true, false, false},
      {"a film on one monitor", State(monitors, {fullLeft}), true, true, false, true},
      {"both hidden", State(monitors, {fullLeft, maximisedRight}), true, true, true, true},
      {"both hidden, pause off", State(monitors, {fullLeft, maximisedRight}), false, true, false, true},
      {"maximised only", State(monitors, {maximisedRight, {{0, 0, 1920, 1080}, false}}), true, true, true,
       false},
      {"full-screen state on a small window", State(monitors, {small}), true, true, false, false},
      {"music switch off", State(monitors, {fullLeft}), true, false, false, false},
      {"blanked", State(monitors, {}, true), true, true, true, false},
      {"blanked, pause off", State(monitors, {}, true), false, true, false, false},
      {"no monitors listed: the window stands for one", State({}, {{{0, 0, 3200, 1080}, false}}), true, true,
       true, false},
  };
  for (const SCase& c : cases) {
    const SVisibility v = JudgeVisibility(c.state, wallpaper, c.pauseCovered, c.pauseMusic);
    EXPECT_EQ(v.drawingPaused, c.drawingPaused) << c.what;
    EXPECT_EQ(v.musicPaused, c.musicPaused) << c.what;
  }
  SDesktopState unknown = State(monitors, {fullLeft, maximisedRight}, true);
  unknown.known = false;
  const SVisibility none = JudgeVisibility(unknown, wallpaper, true, true);
  EXPECT_FALSE(none.drawingPaused);
  EXPECT_FALSE(none.musicPaused);
}

TEST(DesktopVisibility, EachMonitorGetsAViewOfItsOwnSizeInOpenGLCoordinates) {
  // A larger monitor on the left, a smaller one on the right, aligned at the
  // top: in OpenGL's coordinates (origin bottom left) the right one starts
  // 56 pixels up.
  const SDesktopState state = State({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}, {});
  const SWindowRect window{0, 0, 3200, 1080};
  SViewArea views[os::kMaxMonitors];
  ASSERT_EQ(MonitorViews(state, window, false, views, os::kMaxMonitors), 2);
  EXPECT_EQ((std::vector<int32_t>{views[0].x, views[0].y, views[0].width, views[0].height}),
            (std::vector<int32_t>{0, 0, 1920, 1080}));
  EXPECT_EQ((std::vector<int32_t>{views[1].x, views[1].y, views[1].width, views[1].height}),
            (std::vector<int32_t>{1920, 56, 1280, 1024}));
  // Spanning, or with no monitors listed, one view fills the window.
  for (const bool span : {true, false}) {
    const SDesktopState& s = span ? state : State({}, {});
    ASSERT_EQ(MonitorViews(s, window, span, views, os::kMaxMonitors), 1) << span;
    EXPECT_EQ(views[0].width, 3200);
    EXPECT_EQ(views[0].height, 1080);
  }
  // A monitor outside the window (a handed-over window on the first one)
  // is left out.
  ASSERT_EQ(MonitorViews(state, {0, 0, 1920, 1080}, false, views, os::kMaxMonitors), 1);
  EXPECT_EQ(views[0].width, 1920);
}

// A desktop the test sets, counting how it is read.
class CTestDesktop final : public IDesktopSource {
 public:
  bool ReadDesktop(bool withWindows, SDesktopState& out) override {
    ++reads;
    if (withWindows) ++windowReads;
    const int32_t keptCount = out.windowCount;
    std::vector<SCoveringWindow> kept(out.windows, out.windows + keptCount);
    out = state;
    if (!withWindows) {
      out.windowCount = keptCount;
      std::copy(kept.begin(), kept.end(), out.windows);
    }
    return true;
  }
  bool ReadWindowRect(SWindowRect& rect) override {
    rect = {0, 0, 800, 600};
    return true;
  }
  SDesktopState state = State({{0, 0, 800, 600}}, {});
  int reads = 0;
  int windowReads = 0;
};

TEST(DesktopWatch, LooksSoonAfterEventsAndOtherwiseTwiceASecond) {
  CTestDesktop desktop;
  CDesktopWatch watch;
  // The first look reads the windows, and tells of the monitors: they may
  // have changed since the window took the desktop's size.
  EXPECT_EQ(watch.Update(1000, false, true, true, desktop), CDesktopWatch::MonitorsChanged_);
  EXPECT_EQ(desktop.windowReads, 1);

  // A full-screen window comes; without an event the watch does not see it
  // before its next look.
  desktop.state = State({{0, 0, 800, 600}}, {{{0, 0, 800, 600}, true}});
  EXPECT_EQ(watch.Update(1499, false, true, true, desktop), CDesktopWatch::None_);
  EXPECT_EQ(desktop.reads, 1);
  EXPECT_EQ(watch.Update(1500, false, true, true, desktop), CDesktopWatch::None_);
  EXPECT_EQ(desktop.reads, 2) << "half a second later it looks, without the windows";
  EXPECT_EQ(desktop.windowReads, 1);
  // An event: the next look comes 50 ms after the last one, however many
  // events arrive in between (a window dragged), and reads the windows.
  EXPECT_EQ(watch.Update(1501, true, true, true, desktop), CDesktopWatch::None_);
  EXPECT_EQ(watch.MillisecondsUntilLook(1501), 49u);
  EXPECT_EQ(watch.Update(1530, true, true, true, desktop), CDesktopWatch::None_);
  EXPECT_EQ(desktop.reads, 2);
  EXPECT_EQ(watch.Update(1550, false, true, true, desktop),
            CDesktopWatch::DrawingPaused_ | CDesktopWatch::MusicPaused_);
  EXPECT_EQ(desktop.windowReads, 2);
  EXPECT_TRUE(watch.IsDrawingPaused());
  EXPECT_EQ(watch.MillisecondsUntilLook(1550), 500u);

  // The screen blanks while the window is there: still paused, nothing new.
  desktop.state.blanked = true;
  EXPECT_EQ(watch.Update(2050, false, true, true, desktop), CDesktopWatch::None_);
  // The window goes and the screen comes back.
  desktop.state = State({{0, 0, 800, 600}}, {});
  EXPECT_EQ(watch.Update(2100, true, true, true, desktop),
            CDesktopWatch::DrawingResumed_ | CDesktopWatch::MusicResumed_);
  EXPECT_FALSE(watch.IsMusicPaused());
}

TEST(DesktopWatch, TellsOfChangedMonitorsAndSurvivesTheTickWrap) {
  CTestDesktop desktop;
  CDesktopWatch watch;
  watch.Update(0xFFFFFF00u, false, true, true, desktop);
  // 512 ms later, across the wrap of the tick count: a look, and a second
  // monitor was added.
  desktop.state = State({{0, 0, 800, 600}, {800, 0, 1024, 768}}, {});
  EXPECT_EQ(watch.Update(0x100u, false, true, true, desktop), CDesktopWatch::MonitorsChanged_);
  SWindowRect bounds{};
  ASSERT_TRUE(watch.GetMonitorBounds(bounds));
  EXPECT_EQ((std::vector<int32_t>{bounds.x, bounds.y, bounds.width, bounds.height}),
            (std::vector<int32_t>{0, 0, 1824, 768}));
  EXPECT_EQ(watch.Update(0x101u, true, true, true, desktop), CDesktopWatch::None_)
      << "the same monitors again";
}

}  // namespace
