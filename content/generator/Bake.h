#pragma once
// The light baked into the room's pictures: the fire seen through the
// fireplace opening (soft, from several points of the flames), the moon
// through the window, a dim warm fill that fades away from the hearth and
// darkening in the room's corners. The engine's own light then only makes it
// flicker.
#include "content/generator/Picture.h"
#include "engine/render/Math.h"

namespace content {

// The light arriving at a point of a surface with the given normal, as a
// factor for the surface's colour.
SColour BakedLight(const SVector3& p, const SVector3& normal);

// The light at a place for a thing lit by the engine that has no picture
// of its own: the baked light there for a surface turned to the fire, as a
// factor for its colours.
SColour LightAt(const SVector3& p);

}  // namespace content
