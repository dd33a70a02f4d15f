#include "host/stand_in/geometry.h"

#include <cmath>

namespace tarvex::host {

Vec3 polarToPoint(const Vec3 &base, const Polar3 &offset) {
  // The absolute value keeps the horizontal length non-negative even when angle 2 passes a quarter
  // turn.
  const double level = std::fabs(std::cos(offset.angle2));
  return {base.x + offset.distance * std::cos(offset.angle1) * level,
          base.y + offset.distance * std::sin(offset.angle1) * level,
          base.z + offset.distance * std::sin(offset.angle2)};
}

Polar3 pointToPolar(const Vec3 &point, const Vec3 &target) {
  const double dx = target.x - point.x;
  const double dy = target.y - point.y;
  const double dz = target.z - point.z;
  const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double lift =
      distance > 0.0 ? std::asin(std::fmax(-1.0, std::fmin(1.0, dz / distance))) : 0.0;
  return {std::atan2(dy, dx), lift, distance};
}

} // namespace tarvex::host
