/*
 * Walks a recorded list of host calls in order, checking each against what the reference model
 * expects next. take compares the entry and each expected argument, throws a Breach numbered from
 * 1 that describes both sides, and advances next_. The typed methods build the expectation and
 * return the recorded result, so the model continues with the values the plug-in actually
 * received. expectNoMore flags recorded calls left over at the end.
 */
#include "host/validate/host_call_matcher.h"

#include "host/escape/escape.h"
#include "host/validate/breach.h"
#include "host/validate/describe.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tarvex::validate {
namespace {

// The names line up by index with the argument values in the expectations that use them.
const std::vector<const char *> kPolarToPointArgs = {
    "base.x", "base.y", "base.z", "offset.angle1", "offset.angle2", "offset.distance"};
const std::vector<const char *> kPointToPolarArgs = {"point.x",  "point.y",  "point.z",
                                                     "target.x", "target.y", "target.z"};

std::string shortly(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}

} // namespace

// Any NaN matches any NaN; otherwise the bits must be equal, so 0.0 and -0.0 differ and breach.
bool sameValue(double expected, double actual) {
  return (std::isnan(expected) && std::isnan(actual)) ||
         std::bit_cast<uint64_t>(expected) == std::bit_cast<uint64_t>(actual);
}

// 17 significant digits print two different doubles differently, so the breach shows the exact
// mismatch.
std::string exactly(double value) {
  char text[40];
  std::snprintf(text, sizeof(text), "%.17g", value);
  return text;
}

std::string describeHostCall(const host::HostCall &call) {
  // Show-text calls also show their escaped text, and free calls their address, before the numeric
  // arguments.
  std::string text = host::serviceName(call.entry);
  text += "(";
  switch (call.entry) {
  case HostEntryShowText:
    text += '"';
    text += host::escape::terminalText(call.text);
    text += "\", ";
    break;
  case HostEntryFree:
    text += pointerText(call.address);
    break;
  default:
    break;
  }
  for (std::size_t at = 0; at < call.args.size(); ++at) {
    text += (at == 0 ? "" : ", ") + shortly(call.args[at]);
  }
  return text + ")";
}

const host::HostCall &HostCallMatcher::take(const Expected &expected) {
  const std::string number = "host call " + std::to_string(next_ + 1);
  // next_ counts the calls already matched, so it equals the size once the list is used up.
  if (next_ == calls_.size()) {
    throw Breach(number + ": expected " + expected.purpose + ", but the plug-in made no more");
  }
  const host::HostCall &actual = calls_[next_];
  if (actual.entry != expected.entry) {
    throw Breach(number + ": expected " + expected.purpose + ", but the plug-in called " +
                 describeHostCall(actual));
  }
  // Only as many arguments as the expectation lists are compared; if the recorded call has fewer,
  // at() throws std::out_of_range.
  for (std::size_t at = 0; at < expected.args.size(); ++at) {
    if (!sameValue(expected.args[at], actual.args.at(at))) {
      throw Breach(number + ", " + expected.purpose + ": " + expected.argNames[at] + " is " +
                   exactly(actual.args[at]) + ", expected " + exactly(expected.args[at]));
    }
  }
  ++next_;
  return actual;
}

void HostCallMatcher::expectNoMore() const {
  if (next_ < calls_.size()) {
    throw Breach("host call " + std::to_string(next_ + 1) + ": unexpected " +
                 describeHostCall(calls_[next_]));
  }
}

InstanceSlot *HostCallMatcher::instanceSlot(int32_t referenceNumber) {
  const host::HostCall &call = take({HostEntryInstanceSlot,
                                     "HostInstanceSlot with the reference number",
                                     {double(referenceNumber)},
                                     {"referenceNumber"}});
  return static_cast<InstanceSlot *>(const_cast<void *>(call.address));
}

void *HostCallMatcher::alloc(uint32_t minimumSize) {
  const host::HostCall &call = take({HostEntryAlloc, "HostAlloc of a camera instance", {}, {}});
  // take has already advanced next_, so next_ is the 1-based number of this call (the third call
  // gives 3). The requested size is the call's first argument.
  if (call.args.at(0) < minimumSize) {
    throw Breach("host call " + std::to_string(next_) + ": " + describeHostCall(call) +
                 " is too small for a camera instance (at least " + std::to_string(minimumSize) +
                 " bytes)");
  }
  return const_cast<void *>(call.address);
}

void HostCallMatcher::free(void *block) {
  const host::HostCall &call =
      take({HostEntryFree, "HostFree of the instance " + pointerText(block), {}, {}});
  if (call.address != block) {
    throw Breach("host call " + std::to_string(next_) + ": " + describeHostCall(call) +
                 ", expected HostFree(" + pointerText(block) + ")");
  }
}

Vec3 HostCallMatcher::polarToPoint(const Vec3 &base, const Polar3 &offset, const char *purpose) {
  const host::HostCall &call =
      take({HostEntryPolarToPoint,
            std::string("HostPolarToPoint for ") + purpose,
            {base.x, base.y, base.z, offset.angle1, offset.angle2, offset.distance},
            kPolarToPointArgs});
  return {call.result.at(0), call.result.at(1), call.result.at(2)};
}

Polar3 HostCallMatcher::pointToPolar(const Vec3 &point, const Vec3 &target) {
  const host::HostCall &call = take({HostEntryPointToPolar,
                                     "HostPointToPolar from the camera position to the target",
                                     {point.x, point.y, point.z, target.x, target.y, target.z},
                                     kPointToPolarArgs});
  return {call.result.at(0), call.result.at(1), call.result.at(2)};
}

uint32_t HostCallMatcher::activeCamera() {
  return static_cast<uint32_t>(
      take({HostEntryActiveCamera, "HostActiveCamera", {}, {}}).result.at(0));
}

void HostCallMatcher::setAngles(float angle1, float angle2, int32_t mode) {
  // The float angles are widened to double, so the plug-in must have passed exactly those float
  // values.
  take({HostEntrySetAngles,
        "HostSetAngles with the measured angles",
        {angle1, angle2, double(mode)},
        {"angle1", "angle2", "mode"}});
}

void HostCallMatcher::showText(const std::string &text, int32_t mode) {
  const host::HostCall &call =
      take({HostEntryShowText, "HostShowText(\"" + text + "\", 1)", {double(mode)}, {"mode"}});
  // A null text pointer breaches as well as different text.
  if (call.address == nullptr || call.text != text) {
    throw Breach("host call " + std::to_string(next_) + ": " + describeHostCall(call) +
                 ", expected the status line \"" + text + "\"");
  }
}

uint32_t HostCallMatcher::clock() {
  return static_cast<uint32_t>(take({HostEntryClock, "HostClock", {}, {}}).result.at(0));
}

int32_t HostCallMatcher::resetBlocked() {
  return static_cast<int32_t>(
      take({HostEntryResetBlocked, "HostResetBlocked", {}, {}}).result.at(0));
}

} // namespace tarvex::validate
