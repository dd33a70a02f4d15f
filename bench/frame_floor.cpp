/*
 * Mimics the plug-in's update and key callbacks with the least work through the same host table.
 * floorHandOver must run before any frame: it copies the table, seeds the camera and writes the
 * status prefix. Each update kind first moves the file-level camera point, then measureAndReport
 * measures from it to the target, writes the truncated distance behind the prefix, shows the text
 * and sets the angles. The measured angles and distance carry over into the next frame's move.
 */
#include "bench/frame_floor.h"

#include <charconv>
#include <cstring>

namespace tarvex::bench {
namespace {

constexpr char kPrefix[] = "Tarvex d : ";
constexpr double kStep = 100.0;
constexpr double kEyeHeight = 10.0;
constexpr double kSwingTurn = 3.1415926 - 0.2; // a half turn less the swing angle

HostServices services{};
Vec3 camera{};
Polar3 measured{};
CameraCommand command = CmdNone;
uint32_t keyTime = 0;
char text[128] = {};

template <typename Fn> Fn entry(HostServiceIndex index) {
  return reinterpret_cast<Fn>(services.entries[index]);
}

void measureAndReport(const Vec3 &target, Vec3 &out) {
  out = {camera.x, camera.y, target.z + kEyeHeight};
  measured = entry<HostPointToPolarFn>(HostEntryPointToPolar)(&out, &target);
  // Digits go right after the prefix's characters, and the limit keeps one byte free for the
  // terminator written on the next line.
  char *const digits = text + sizeof(kPrefix) - 1;
  *std::to_chars(digits, text + sizeof(text) - 1, static_cast<int32_t>(measured.distance)).ptr =
      '\0';
  entry<HostShowTextFn>(HostEntryShowText)(text, 1);
  entry<HostSetAnglesFn>(HostEntrySetAngles)(static_cast<float>(measured.angle1),
                                             static_cast<float>(measured.angle2), 0);
}

} // namespace

void floorHandOver(const HostServices &table, const Vec3 &start) {
  services = table;
  camera = start;
  measured = {};
  std::memcpy(text, kPrefix, sizeof(kPrefix));
}

void floorUpdate(InstanceSlot *, const Vec3 *target, const double *, Vec3 *out) {
  measureAndReport(*target, *out);
}

void floorStepUpdate(InstanceSlot *, const Vec3 *target, const double *, Vec3 *out) {
  const Polar3 step{measured.angle1, measured.angle2, kStep};
  camera = entry<HostPolarToPointFn>(HostEntryPolarToPoint)(&camera, &step);
  measureAndReport(*target, *out);
}

void floorSwingUpdate(InstanceSlot *, const Vec3 *target, const double *, Vec3 *out) {
  // Matches the plug-in's swing-right turn with the swing angle at its reset value of 0.2: (a1 -
  // 0.2) + half turn.
  const Polar3 turn{measured.angle1 + kSwingTurn, measured.angle2 + kSwingTurn, measured.distance};
  camera = entry<HostPolarToPointFn>(HostEntryPolarToPoint)(target, &turn);
  measureAndReport(*target, *out);
}

int32_t floorKey(uint32_t) {
  if (entry<HostActiveCameraFn>(HostEntryActiveCamera)() != CameraIdCode) {
    return 0;
  }
  keyTime = entry<HostClockFn>(HostEntryClock)();
  command = CmdForward;
  return 1;
}

} // namespace tarvex::bench
