// The stand-in host's angle convention. Angle 1 turns about the z axis from +x toward +y;
// angle 2 lifts toward +z. The direction of (a1, a2) is
//   (cos a1 * |cos a2|, sin a1 * |cos a2|, sin a2),
// so adding a half turn to both angles reverses it, and pointToPolar inverts polarToPoint:
//   a1 = atan2(dy, dx), a2 = asin(dz / d), d = |target - point|.
#pragma once

#include "tarvex/tarvex_abi.h"

namespace tarvex::host {

Vec3 polarToPoint(const Vec3 &base, const Polar3 &offset);
Polar3 pointToPolar(const Vec3 &point, const Vec3 &target);

} // namespace tarvex::host
