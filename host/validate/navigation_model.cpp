/*
 * Simulates the plug-in with two maps, slots to blocks and blocks to per-instance state, one
 * current block, and navigation state shared by all instances: pending placement, swing angle,
 * forward command, last Up time, work point and last measurement. key turns a code into a stored
 * command on the current instance through a rule table; update either places the instance afresh
 * or carries out its stored command through polarToPoint, then measures with pointToPolar, shows
 * the status line and sets angles. The order in which host services are asked matters, because the
 * matcher compares calls one by one.
 */
#include "host/validate/navigation_model.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tarvex::validate {
namespace {

// Ten bytes with the NUL; name compares and writes all ten.
constexpr char kLabel[10] = {'M', 'o', 'v', 'e', ' ', 'V', 'i', 'e', 'w', '\0'};
constexpr float kSwingReset = 0.2f;
constexpr float kSwingStep = 0.0017453292f;
constexpr uint32_t kUpWindow = 500000;
// The predicted arguments are compared bit for bit, so these exact digits are part of the
// prediction.
constexpr double kHalfTurn = 3.1415926;
constexpr double kFreshDistance = 1000.0;
constexpr double kStep = 100.0;
constexpr double kNear = 100.0;
constexpr float kEyeHeight = 10.0f;

// Rounds to the type's own precision even where the FPU computes with more (x87).
template <typename T> T rounded(T value) {
  // Storing through volatile forces the value out at T's width, dropping any extra precision.
  volatile T kept = value;
  return kept;
}

// IEEE-754 narrowing, which C++ leaves undefined beyond the float range.
float narrowed(double value) {
  constexpr double kRoundsToInfinity = 0x1.ffffffp127; // half an ulp above the largest float
  // For example 1e39 gives +infinity; NaN fails the comparison and goes through the cast.
  if (std::fabs(value) >= kRoundsToInfinity) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    return value > 0 ? kInfinity : -kInfinity;
  }
  return rounded(static_cast<float>(value));
}

enum class SwingChange { None, Reset, Widen, Narrow };
enum class ForwardChange { None, Restore, UpWindow };
// Not a command: marks a rule that stores the current forward command.
constexpr CameraCommand kStoreForwardCommand = 100;

struct KeyRule {
  uint32_t code;
  CameraCommand stores;
  SwingChange swing;
  ForwardChange forward;
};

// Codes not listed have no rule and go down the unknown-key path in key.
constexpr KeyRule kKeyRules[] = {
    {KeyUp, kStoreForwardCommand, SwingChange::Reset, ForwardChange::UpWindow},
    {KeyLeft, CmdSwingLeft, SwingChange::Narrow, ForwardChange::Restore},
    {KeyRight, CmdSwingRight, SwingChange::Widen, ForwardChange::Restore},
    {KeyEnd, CmdResetDistance, SwingChange::Reset, ForwardChange::None},
    {KeyDown, CmdBack, SwingChange::Reset, ForwardChange::Restore},
};

const KeyRule *ruleFor(uint32_t code) {
  for (const KeyRule &rule : kKeyRules) {
    if (rule.code == code) {
      return &rule;
    }
  }
  return nullptr;
}

} // namespace

// Cut toward zero, 99.5 shows as "   99" and -0.7 as "    0"; 3e9 shows 2147483647.
std::string statusLine(double distance) {
  char field[32];
  if (std::isnan(distance)) {
    std::snprintf(field, sizeof(field), "%5s", "nan");
  } else {
    long long shown = 0;
    // Clamping first keeps the cast to integer within range.
    if (distance >= 2147483647.0) {
      shown = 2147483647LL;
    } else if (distance <= -2147483648.0) {
      shown = -2147483648LL;
    } else {
      shown = static_cast<long long>(std::trunc(distance));
    }
    std::snprintf(field, sizeof(field), "%5lld", shown);
  }
  return std::string("Tarvex d : ") + field;
}

void *NavigationModel::blockIn(const InstanceSlot *slot) const {
  const auto found = slots_.find(slot);
  // Unknown slots give null, and so do slots whose allocation failed or whose instance was
  // destroyed.
  return found == slots_.end() ? nullptr : found->second;
}

std::optional<InstanceSlot *> NavigationModel::create(ModelHost &host, uint32_t classCode,
                                                      uint32_t idCode) {
  if (classCode != CameraClassCode || idCode != CameraIdCode) {
    return std::nullopt;
  }
  InstanceSlot *slot = host.instanceSlot(referenceNumber_);
  // A null slot from the host is written as null, unlike wrong codes, which write nothing.
  if (slot == nullptr) {
    return slot;
  }
  void *block = host.alloc(kInstanceFieldBytes);
  // The slot is recorded even with no block, so later calls treat it as empty; current changes
  // only when a block exists.
  slots_[slot] = block;
  if (block != nullptr) {
    instances_[block] = Instance{};
    current_ = block;
  }
  return slot;
}

void NavigationModel::destroy(ModelHost &host, const InstanceSlot *slot) {
  void *block = blockIn(slot);
  if (block == nullptr) {
    return;
  }
  host.free(block);
  instances_.erase(block);
  // The slot stays recorded as empty, and current is cleared whichever instance was current.
  slots_[slot] = nullptr;
  current_ = nullptr;
}

void NavigationModel::name(ModelHost &host, std::span<char> buffer, int32_t length) {
  // The buffer holds the label only if it is at least ten bytes long and matches all ten including
  // the NUL; resetBlocked is asked only when it does not.
  const bool holdsLabel = length >= static_cast<int32_t>(sizeof(kLabel)) &&
                          std::memcmp(buffer.data(), kLabel, sizeof(kLabel)) == 0;
  if (!holdsLabel && host.resetBlocked() == 0) {
    placePending_ = true;
  }
  if (length <= 0) {
    return;
  }
  const auto size = static_cast<std::size_t>(length);
  for (std::size_t at = 0; at < size; ++at) {
    // Writes the label and zero-fills past it.
    buffer[at] = at < sizeof(kLabel) ? kLabel[at] : '\0';
  }
  if (size < sizeof(kLabel)) {
    // A short buffer ends in NUL, so length 4 gets "Mov\0".
    buffer[size - 1] = '\0';
  }
}

int32_t NavigationModel::key(ModelHost &host, uint32_t code) {
  // The active camera is asked only when an instance is current.
  if (current_ == nullptr || host.activeCamera() != CameraIdCode) {
    return 0;
  }
  if (ruleFor(code) == nullptr) {
    forwardCommand_ = CmdForward;
    return 0;
  }
  applyKey(host, code, instances_.at(current_));
  return 1;
}

void NavigationModel::applyKey(ModelHost &host, uint32_t code, Instance &instance) {
  const KeyRule &rule = *ruleFor(code);
  switch (rule.swing) {
  case SwingChange::Reset:
    swingAngle_ = kSwingReset;
    break;
  case SwingChange::Widen:
    swingAngle_ = rounded(swingAngle_ + kSwingStep);
    break;
  case SwingChange::Narrow:
    swingAngle_ = rounded(swingAngle_ - kSwingStep);
    break;
  case SwingChange::None:
    break;
  }
  switch (rule.forward) {
  case ForwardChange::Restore:
    forwardCommand_ = CmdForward;
    break;
  case ForwardChange::UpWindow: {
    const uint32_t now = host.clock();
    // The last Up at 4294967295 and now 495 give 496.
    const uint32_t elapsed = now - lastUpTime_; // modulo 2^32
    if (elapsed > kUpWindow) {
      forwardCommand_ = CmdForward;
    }
    // Updated on every Up, even inside the window.
    lastUpTime_ = now;
    break;
  }
  case ForwardChange::None:
    break;
  }
  instance.command = rule.stores == kStoreForwardCommand ? forwardCommand_ : rule.stores;
}

std::optional<Vec3> NavigationModel::update(ModelHost &host, const InstanceSlot *slot,
                                            const Vec3 &target, std::array<double, 2> startAngles) {
  void *block = blockIn(slot);
  if (block == nullptr) {
    return std::nullopt;
  }
  Instance &instance = instances_.at(block);
  // The fresh placement drops any stored command instead of carrying it out.
  if (placePending_ || !instance.placed) {
    instance.command = CmdNone;
    workPoint_ = host.polarToPoint(target, {startAngles[0], startAngles[1], kFreshDistance},
                                   "the fresh placement");
    instance.x = workPoint_.x;
    instance.y = workPoint_.y;
    instance.height = kEyeHeight;
    instance.placed = true;
    placePending_ = false;
  } else if (instance.command != CmdNone) {
    carryOut(host, instance, target);
  }
  // Only z follows the target; x and y keep the last placement.
  const Vec3 out{instance.x, instance.y, rounded(static_cast<double>(instance.height) + target.z)};
  // This measurement drives the next carryOut, and its angles are narrowed to float for setAngles.
  lastPolar_ = host.pointToPolar(out, target);
  host.showText(statusLine(lastPolar_.distance), 1);
  host.setAngles(narrowed(lastPolar_.angle1), narrowed(lastPolar_.angle2), 0);
  return out;
}

void NavigationModel::carryOut(ModelHost &host, Instance &instance, const Vec3 &target) {
  const double a1 = lastPolar_.angle1;
  const double a2 = lastPolar_.angle2;
  const double d = lastPolar_.distance;
  const double s = swingAngle_;
  switch (instance.command) {
  case CmdBack:
    workPoint_ = host.polarToPoint(
        workPoint_, {rounded(a1 + kHalfTurn), rounded(a2 + kHalfTurn), kStep}, "the back step");
    break;
  case CmdForward:
    // Near or NaN turns the next Up into CmdBack, but this step still goes forward.
    if (std::isnan(d) || d < kNear) {
      forwardCommand_ = CmdBack;
    }
    workPoint_ = host.polarToPoint(workPoint_, {a1, a2, kStep}, "the forward step");
    break;
  case CmdResetDistance:
    workPoint_ = host.polarToPoint(target, {a1, a2, kFreshDistance}, "the End placement");
    break;
  case CmdSwingRight:
    workPoint_ = host.polarToPoint(
        target, {rounded(rounded(a1 - s) + kHalfTurn), rounded(rounded(a2 - s) + kHalfTurn), d},
        "the Right swing");
    break;
  case CmdSwingLeft:
    workPoint_ = host.polarToPoint(
        target, {rounded(rounded(a1 + s) + kHalfTurn), rounded(rounded(a2 + s) + kHalfTurn), d},
        "the Left swing");
    break;
  default:
    // Any other command leaves the instance and its stored command unchanged.
    return;
  }
  instance.x = workPoint_.x;
  instance.y = workPoint_.y;
  instance.height = kEyeHeight;
  instance.command = CmdNone;
}

} // namespace tarvex::validate
