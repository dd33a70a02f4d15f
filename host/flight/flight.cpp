/*
 * Flies a plug-in through a PluginSession whose calls land in a StandInHost, and turns each frame
 * into a FrameRecord. The constructor checks the callbacks, creates one instance slot and reads
 * the label; the destructor destroys that slot and then kills the session. Each frame() clears the
 * host's call log, sends the optional key, runs the update, and reads the last ShowText and
 * SetAngles calls from that log. flyKeyScript drives frames from a parsed key script and advances
 * the host clock before each key, and impliedSwingAngle compares two records.
 */
#include "host/flight/flight.h"

#include "host/flight/key_script.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace tarvex::host {
namespace {

// Every callback but the query, which a flight never makes.
constexpr PluginCallbackIndex kNeededCallbacks[] = {
    CallbackOnCreate, CallbackOnDestroy, CallbackOnName, CallbackOnKey, CallbackOnUpdate};

// Throws at the first needed entry that is null and names it; the constructor runs this before
// create, so a plug-in missing a callback is never called.
void requireCallbacks(const PluginSession &session, const std::filesystem::path &plugin) {
  for (const PluginCallbackIndex needed : kNeededCallbacks) {
    if (session.callbacks().entries[needed] == nullptr) {
      throw std::runtime_error("plug-in '" + plugin.string() + "' installed no " +
                               TarvexCallbackName(needed) + " callback");
    }
  }
}

// The difference of two angles, brought into (-pi, pi].
double turn(double from, double to) {
  // std::remainder gives a value in [-pi, pi], and exactly -pi is moved to +pi. Example: from 3.0
  // to -3.0, -6.0 less one turn of 6.283 leaves 0.283.
  double difference = std::remainder(to - from, 2.0 * std::numbers::pi);
  if (difference <= -std::numbers::pi) {
    difference += 2.0 * std::numbers::pi;
  }
  return difference;
}

} // namespace

// Any infinite component gives infinity, so an escaped camera still compares as far away.
double FrameRecord::distance() const {
  const double dx = camera.x - target.x, dy = camera.y - target.y, dz = camera.z - target.z;
  // Three-argument hypot scales by the largest part, which gives NaN when it is infinite.
  if (std::isinf(dx) || std::isinf(dy) || std::isinf(dz)) {
    return std::numeric_limits<double>::infinity();
  }
  return std::hypot(dx, dy, dz);
}

// host_ is declared before session_, so it is already built when the session receives it.
CameraFlight::CameraFlight(const std::filesystem::path &plugin, const FlightSettings &settings,
                           FrameSink sink)
    : settings_(settings), session_(plugin, host_), sink_(std::move(sink)) {
  requireCallbacks(session_, plugin);
  slot_ = session_.create();
  // A null slot, or a slot holding null, means create made no instance.
  if (slot_ == nullptr || *slot_ == nullptr) {
    throw std::runtime_error("plug-in '" + plugin.string() + "' created no camera");
  }
  label_ = session_.label();
}

CameraFlight::~CameraFlight() {
  // The slot is destroyed through the session before the session is killed, so the order matters.
  session_.destroy(slot_);
  session_.kill();
}

const FrameRecord &CameraFlight::frame(std::optional<uint32_t> key) {
  // Cleared first, so callsTo below sees only this frame's calls.
  host_.clearCalls();
  FrameRecord record;
  // Post-increment, so the first frame is numbered 0.
  record.frame = frameCount_++;
  record.clock = host_.clock;
  record.key = key;
  if (key) {
    record.taken = session_.key(*key) != 0;
  }
  record.target = settings_.target;
  // Drift grows with the frame number: with drift 2.0, frame 3 has its target raised by 6.0.
  record.target.z += settings_.targetDrift * record.frame;
  record.camera = session_.update(slot_, record.target, settings_.startAngles);
  if (const auto texts = host_.callsTo(HostEntryShowText); !texts.empty()) {
    // When several texts are shown in one frame, the last one wins.
    record.status = texts.back().text;
  }
  if (const auto angles = host_.callsTo(HostEntrySetAngles); !angles.empty()) {
    record.angles = {static_cast<float>(angles.back().args[0]),
                     static_cast<float>(angles.back().args[1])};
  }
  // With a sink, frames_ is cleared before the push, so it holds only the newest record. The
  // returned reference lasts until the next call.
  if (sink_) {
    sink_(record);
    frames_.clear();
  }
  frames_.push_back(std::move(record));
  return frames_.back();
}

uint64_t scriptedFrames(const std::vector<KeyRun> &script, int framesPerKey) {
  // A framesPerKey below 1 counts as 1, because flyKeyScript always runs the keyed frame. Three
  // keys at 4 frames each give 12.
  return keyCount(script) * static_cast<uint64_t>(std::max(framesPerKey, 1));
}

void flyKeyScript(CameraFlight &flight, const std::vector<KeyRun> &script) {
  // Frame 0 carries no key and runs at the starting clock.
  flight.frame();
  for (const KeyRun &run : script) {
    for (uint32_t sent = 0; sent < run.count; ++sent) {
      flight.setClock(flight.clock() + flight.settings().clockStep);
      flight.frame(run.code);
      // Extra frames reuse the key's clock and send no key.
      for (int extra = 1; extra < flight.settings().framesPerKey; ++extra) {
        flight.frame();
      }
    }
  }
}

std::optional<double> impliedSwingAngle(const FrameRecord &before, const FrameRecord &after) {
  // Needs a taken key and angles on both records; otherwise there is no result.
  if (!after.key || !after.taken || !before.angles || !after.angles) {
    return std::nullopt;
  }
  const double turned = turn((*before.angles)[0], (*after.angles)[0]);
  switch (*after.key) {
  case HostKeyLeft:
    return turned;
  case HostKeyRight:
    // Right is negated: a Right key that moves the first angle by -0.2 yields 0.2.
    return -turned;
  default:
    return std::nullopt;
  }
}

} // namespace tarvex::host
