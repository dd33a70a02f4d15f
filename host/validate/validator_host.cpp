#include "host/validate/validator_host.h"

#include "host/stand_in/geometry.h"

namespace tarvex::validate {

ValidatorHost::ValidatorHost() {
  standIn_.pointToPolar = [this](const Vec3 &point, const Vec3 &target) {
    Polar3 polar = host::pointToPolar(point, target);
    polar.angle1 = forced.angle1.value_or(polar.angle1);
    polar.angle2 = forced.angle2.value_or(polar.angle2);
    // A forced distance of NaN is passed on as it is.
    polar.distance = forced.distance.value_or(polar.distance);
    return polar;
  };
}

} // namespace tarvex::validate
