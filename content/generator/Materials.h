#pragma once
// The colours of the room's materials at a point, before any light: plaster
// with wooden panelling below a rail, floor boards, stone blocks, soot-dark
// brick, oak, the rug's weave. Each takes the point in world units so that
// neighbouring surfaces meet without a seam.
#include "content/generator/Picture.h"
#include "engine/render/Math.h"

namespace content {

enum class EMaterial { Wall, Floor, Stone, Brick, Oak, Rug, Ceiling, HearthStone };

// s and t are the point's coordinates along the surface (world units), p the
// point itself.
SColour Albedo(EMaterial material, float s, float t, const SVector3& p);

}  // namespace content
