/*
 * Works out which parts of the wallpaper window the monitors show and whether other windows hide
 * them. VisibleAreas clips the monitors to the window; JudgeVisibility asks IsAreaCovered about
 * the resulting areas to decide the pauses, and MonitorViews turns the same areas into OpenGL
 * views. Nothing is kept between calls. The intersection and coverage tests add positions and
 * sizes in 64 bits, so that a rectangle near the 32-bit limit cannot overflow.
 */
#include "engine/platform/DesktopVisibility.h"

#include <algorithm>

namespace {

struct SSpan {
  int64_t from;
  int64_t to;
};

// Rectangles that merely touch share no area and give false, and out is then left as it was. The
// casts back lose nothing: the corner comes from the inputs and the size is no larger than either
// input's.
bool Intersect(const os::SWindowRect& a, const os::SWindowRect& b, os::SWindowRect& out) {
  const int64_t left = std::max<int64_t>(a.x, b.x);
  const int64_t top = std::max<int64_t>(a.y, b.y);
  const int64_t right = std::min<int64_t>(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  const int64_t bottom = std::min<int64_t>(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  if (right <= left || bottom <= top) return false;
  out = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
         static_cast<int32_t>(bottom - top)};
  return true;
}

}  // namespace

bool IsAreaCovered(const os::SWindowRect& area, const os::SCoveringWindow* windows, int32_t count) {
  if (area.width <= 0 || area.height <= 0) return true;
  count = std::clamp(count, 0, os::kMaxCoveringWindows);
  // The windows' parts inside the area.
  os::SWindowRect parts[os::kMaxCoveringWindows];
  int32_t partCount = 0;
  for (int32_t i = 0; i < count; ++i)
    if (Intersect(area, windows[i].rect, parts[partCount])) ++partCount;
  if (partCount == 0) return false;

  // Every vertical strip between two neighbouring left or right edges must
  // be covered from top to bottom by the parts that span the whole strip.
  int64_t edges[2 * os::kMaxCoveringWindows + 2];
  int32_t edgeCount = 0;
  edges[edgeCount++] = area.x;
  edges[edgeCount++] = int64_t{area.x} + area.width;
  for (int32_t i = 0; i < partCount; ++i) {
    edges[edgeCount++] = parts[i].x;
    edges[edgeCount++] = int64_t{parts[i].x} + parts[i].width;
  }
  std::sort(edges, edges + edgeCount);
  // Equal edges would make strips of no width. Parts from 0 to 60 and 40 to 100 in an area 100
  // wide give the edges 0, 40, 60 and 100, so three strips.
  edgeCount = static_cast<int32_t>(std::unique(edges, edges + edgeCount) - edges);

  SSpan spans[os::kMaxCoveringWindows];
  for (int32_t e = 0; e + 1 < edgeCount; ++e) {
    const int64_t left = edges[e];
    const int64_t right = edges[e + 1];
    int32_t spanCount = 0;
    for (int32_t i = 0; i < partCount; ++i) {
      const os::SWindowRect& p = parts[i];
      // No edge lies inside a strip, so a part either spans it whole or misses it.
      if (p.x <= left && int64_t{p.x} + p.width >= right) spans[spanCount++] = {p.y, int64_t{p.y} + p.height};
    }
    std::sort(spans, spans + spanCount, [](const SSpan& a, const SSpan& b) { return a.from < b.from; });
    int64_t reached = area.y;
    // With the spans sorted by their top, the first one that starts below reached leaves a gap and
    // ends the walk. In an area from 0 to 100, spans 0 to 40 and 50 to 100 stop at 40: not
    // covered.
    for (int32_t i = 0; i < spanCount && spans[i].from <= reached; ++i)
      reached = std::max(reached, spans[i].to);
    if (reached < int64_t{area.y} + area.height) return false;
  }
  return true;
}

int32_t VisibleAreas(const os::SDesktopState& state, const os::SWindowRect& window, os::SWindowRect* areas,
                     int32_t max) {
  if (max <= 0) return 0;
  int32_t count = 0;
  const int32_t monitors = std::clamp(state.monitorCount, 0, os::kMaxMonitors);
  for (int32_t i = 0; i < monitors && count < max; ++i)
    if (Intersect(state.monitors[i], window, areas[count])) ++count;
  if (count == 0 && window.width > 0 && window.height > 0) areas[count++] = window;
  return count;
}

SVisibility JudgeVisibility(const os::SDesktopState& state, const os::SWindowRect& window, bool pauseCovered,
                            bool pauseMusic) {
  SVisibility verdict{false, false};
  if (!state.known) return verdict;
  os::SWindowRect areas[os::kMaxMonitors];
  const int32_t areaCount = VisibleAreas(state, window, areas, os::kMaxMonitors);
  const int32_t windowCount = std::clamp(state.windowCount, 0, os::kMaxCoveringWindows);

  if (pauseCovered) {
    // Starts false when there is no area, so a window without a size is not taken for a covered
    // one.
    bool allCovered = areaCount > 0;
    for (int32_t i = 0; i < areaCount && allCovered; ++i)
      allCovered = IsAreaCovered(areas[i], state.windows, windowCount);
    verdict.drawingPaused = state.blanked || allCovered;
  }
  if (pauseMusic) {
    for (int32_t w = 0; w < windowCount && !verdict.musicPaused; ++w) {
      // Each full-screen window is tested alone and one filled area is enough, whereas drawing
      // pauses when all areas are covered by the windows together.
      if (!state.windows[w].fullscreen) continue;
      for (int32_t i = 0; i < areaCount && !verdict.musicPaused; ++i)
        verdict.musicPaused = IsAreaCovered(areas[i], &state.windows[w], 1);
    }
  }
  return verdict;
}

int32_t MonitorViews(const os::SDesktopState& state, const os::SWindowRect& window, bool span,
                     SViewArea* views, int32_t max) {
  if (max <= 0 || window.width <= 0 || window.height <= 0) return 0;
  os::SWindowRect areas[os::kMaxMonitors];
  const int32_t areaCount = span ? 0 : VisibleAreas(state, window, areas, std::min(max, os::kMaxMonitors));
  if (areaCount == 0) {
    views[0] = {0, 0, window.width, window.height};
    return 1;
  }
  for (int32_t i = 0; i < areaCount; ++i) {
    // For a window 1080 high, a monitor 720 high at its top gets 1080 - 720 = 360 as its lower
    // edge.
    const os::SWindowRect& a = areas[i];
    // Root coordinates grow downwards; OpenGL's window coordinates upwards.
    views[i] = {a.x - window.x, (window.y + window.height) - (a.y + a.height), a.width, a.height};
  }
  return areaCount;
}
