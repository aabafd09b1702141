#pragma once
// Where everything of the room stands, in world units (Z up). The player
// places the camera, the clock's pivot and the two particle systems at fixed
// points; the room is built around them: the camera looks at the back wall,
// whose fireplace opening holds the fire, with the clock on the wall to its
// upper left and the rocking chair in the firelight on the right.
#include "engine/render/Math.h"

namespace content::layout {

// Fixed by the player.
inline const SVector3 kCamera(-51.01f, -187.42f, -9.22f);
inline const SVector3 kClockPivot(-22.38f, 1.55f, 45.25f);
inline const SVector3 kSparklesOrigin(6.88f, 50.95f, -30.93f);
inline const SVector3 kFlameOrigin(47.32f, 6.29f, 96.91f);
inline const SVector3 kLight(9.6f, 56.92f, 5.24f);

// The room's box.
constexpr float kFloor = -45.0f;
constexpr float kCeiling = 110.0f;
constexpr float kLeft = -140.0f;
constexpr float kRight = 160.0f;
constexpr float kBack = 4.0f;  // the wall with the fireplace and the clock
constexpr float kFront = -320.0f;

// The fireplace: an opening in the back wall into a deep brick recess, a
// stone surround in front of the wall and a raised hearth.
constexpr float kOpeningLeft = -20.0f;
constexpr float kOpeningRight = 36.0f;
constexpr float kOpeningTop = 16.0f;
constexpr float kRecessBack = 64.0f;
constexpr float kFlueFront = 30.0f;
constexpr float kFlueTop = 70.0f;
constexpr float kHearthTop = -39.0f;
constexpr float kHearthFront = -18.0f;
constexpr float kHearthLeft = -32.0f;
constexpr float kHearthRight = 48.0f;
constexpr float kSurroundFront = -2.0f;
constexpr float kSurroundWidth = 8.0f;
constexpr float kSurroundTop = 23.0f;
constexpr float kMantelTop = 28.0f;
constexpr float kMantelFront = -9.0f;

// The window on the back wall, left of the clock.
constexpr float kWindowLeft = -88.0f;
constexpr float kWindowRight = -58.0f;
constexpr float kWindowBottom = 5.0f;
constexpr float kWindowTop = 72.0f;
constexpr float kWindowDepth = 5.0f;

// The clock: its dial lies behind the hands, its wooden bezel around it.
constexpr float kDialRadius = 11.0f;
constexpr float kBezelRadius = 12.4f;
constexpr float kDialY = 2.4f;
constexpr float kBezelFrontY = 1.8f;

// The rug in front of the hearth and the chair standing on it.
constexpr float kRugLeft = -36.0f;
constexpr float kRugRight = 64.0f;
constexpr float kRugNear = -118.0f;
constexpr float kRugFar = -30.0f;
inline const SVector3 kChairPlace(34.0f, -82.0f, kFloor);
// The chair's front turns from +Y by this angle (radians, towards -X), to
// face the fire.
constexpr float kChairTurn = 0.30f;

// The fire: the middle of the logs on the hearth.
inline const SVector3 kFireCentre(8.0f, 49.0f, kHearthTop);

}  // namespace content::layout
