#include "camera/camera_update.h"

#include "camera/camera_state.h"
#include "plugin/services/host_services.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Each float and double result is rounded to its own type, whatever precision the host has set
// the x87 unit to: the 32-bit build computes in SSE2.
static_assert(FLT_EVAL_METHOD == 0,
              "floating-point expressions must be evaluated in their own type");

namespace tarvex {
namespace {

constexpr double kStartDistance = 1000.0;
constexpr double kStepLength = 100.0;
constexpr double kNearLimit = 100.0;
constexpr double kHalfTurn = 3.1415926;
constexpr char kStatusPrefix[] = "Tarvex d : ";
constexpr std::ptrdiff_t kStatusFieldWidth = 5;

void settle(CameraInstance &instance) {
  instance.x = workPoint.x;
  instance.y = workPoint.y;
  instance.height = kEyeHeight;
  instance.command = CmdNone;
  instance.placed = 1;
}

void placeAfresh(CameraInstance &instance, const Vec3 &target, const double *startAngles) {
  instance.command = CmdNone;
  workPoint = HostPolarToPoint(target, {startAngles[0], startAngles[1], kStartDistance});
  settle(instance);
  placePending = false;
}

void carryOutCommand(CameraInstance &instance, const Vec3 &target) {
  const double a1 = lastPolar.angle1;
  const double a2 = lastPolar.angle2;
  const double d = lastPolar.distance;
  const double s = swingAngle;
  switch (instance.command) {
  case CmdBack:
    workPoint = HostPolarToPoint(workPoint, {a1 + kHalfTurn, a2 + kHalfTurn, kStepLength});
    break;
  case CmdForward:
    if (!(d >= kNearLimit)) {
      forwardCommand = CmdBack;
    }
    workPoint = HostPolarToPoint(workPoint, {a1, a2, kStepLength});
    break;
  case CmdResetDistance:
    workPoint = HostPolarToPoint(target, {a1, a2, kStartDistance});
    break;
  case CmdSwingRight:
    workPoint = HostPolarToPoint(target, {(a1 - s) + kHalfTurn, (a2 - s) + kHalfTurn, d});
    break;
  case CmdSwingLeft:
    workPoint = HostPolarToPoint(target, {(a1 + s) + kHalfTurn, (a2 + s) + kHalfTurn, d});
    break;
  default:
    return;
  }
  settle(instance);
}

// Truncated toward zero and held inside the 32-bit range, so no conversion overflows.
int32_t shownDistance(double distance) {
  constexpr double kTop = static_cast<double>(std::numeric_limits<int32_t>::max());
  constexpr double kBottom = static_cast<double>(std::numeric_limits<int32_t>::min());
  if (distance >= kTop) {
    return std::numeric_limits<int32_t>::max();
  }
  if (distance <= kBottom) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(distance);
}

// "Tarvex d : %5d" of the distance; "nan" in the same field when it is not a number.
void formatStatus(double distance) {
  // The value is written behind a field's width of spaces, so the field is its last five
  // characters whenever it is not wider.
  char line[kStatusFieldWidth + 16];
  std::memset(line, ' ', kStatusFieldWidth);
  char *const value = line + kStatusFieldWidth;
  char *end = value + 3;
  if (std::isnan(distance)) {
    std::memcpy(value, "nan", 3);
  } else {
    end = std::to_chars(value, line + sizeof(line), shownDistance(distance)).ptr;
  }
  std::memcpy(statusText, kStatusPrefix, sizeof(kStatusPrefix) - 1);
  char *const field = statusText + sizeof(kStatusPrefix) - 1;
  const std::ptrdiff_t count = end - value;
  if (count <= kStatusFieldWidth) {
    std::memcpy(field, end - kStatusFieldWidth, kStatusFieldWidth);
    field[kStatusFieldWidth] = '\0';
  } else {
    std::memcpy(field, value, static_cast<std::size_t>(count));
    field[count] = '\0';
  }
}

void report(const CameraInstance &instance, const Vec3 &target, Vec3 &out) {
  out.x = instance.x;
  out.y = instance.y;
  out.z = static_cast<double>(instance.height) + target.z;
  lastPolar = HostPointToPolar(out, target);
  formatStatus(lastPolar.distance);
  HostShowText(statusText, 1);
  HostSetAngles(static_cast<float>(lastPolar.angle1), static_cast<float>(lastPolar.angle2), 0);
}

} // namespace

void CameraUpdate(InstanceSlot *slot, const Vec3 *target, const double *startAngles, Vec3 *out) {
  CameraInstance *instance = instanceIn(slot);
  if (instance == nullptr) {
    return;
  }
  if (placePending || instance->placed == 0) {
    placeAfresh(*instance, *target, startAngles);
  } else if (instance->command != CmdNone) {
    carryOutCommand(*instance, *target);
  }
  report(*instance, *target, *out);
}

} // namespace tarvex
