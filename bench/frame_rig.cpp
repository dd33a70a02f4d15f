/*
 * Builds a FrameRig in one of two ways. The first loads a fresh copy of the plug-in library and
 * creates one camera through its exported callbacks. The second points the same callback slots at
 * the floor functions and uses a camera record the rig owns. Either way, the last step is one idle
 * frame, so measured frames start from a placed camera. run maps a runtime frame kind onto a
 * template loop, so each frame call is fixed at compile time.
 */
#include "bench/frame_rig.h"

#include "bench/frame_floor.h"
#include "host/loader/plugin_location.h"

#include <stdexcept>

namespace tarvex::bench {
namespace {

constexpr uint32_t kHostHandle = 0x42454E43; // "BENC"
constexpr int32_t kReferenceNumber = 7;

template <FrameKind kind> void runFrames(FrameRig &rig, std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) {
    rig.frame<kind>();
  }
}

} // namespace

const char *frameName(FrameKind frame) {
  switch (frame) {
  case FrameKind::Idle:
    return "idle";
  case FrameKind::Forward:
    return "forward";
  case FrameKind::Swing:
    return "swing";
  case FrameKind::UpKeyThenUpdate:
    return "up-key+update";
  }
  return "?";
}

FrameRig FrameRig::plugin(HostKind host) {
  FrameRig rig;
  rig.library_ = host::PluginLibrary::openFreshCopy(host::defaultPluginPath());
  const host::PluginExports &exports = rig.library_->exports();
  // The service table is handed over through initPrivate before init fills the callback record.
  exports.initPrivate(&serviceTable(host), kReferenceNumber);
  PluginCallbacks callbacks{};
  PluginInfo info{};
  exports.init(&callbacks, &info, kHostHandle);
  rig.update_ = TARVEX_CALLBACK(callbacks, Update);
  rig.key_ = TARVEX_CALLBACK(callbacks, Key);
  TARVEX_CALLBACK(callbacks, Create)(CameraClassCode, CameraIdCode, &rig.slot_);
  // Either a null slot from the host or an empty slot means there is no instance to drive, so
  // construction stops here.
  if (rig.slot_ == nullptr || *rig.slot_ == nullptr) {
    throw std::runtime_error("the plug-in created no camera instance");
  }
  // From here the rig owns the slot, so the plug-in's Destroy runs on it when the rig is
  // destroyed.
  rig.pluginInstance_ = {rig.slot_, TARVEX_CALLBACK(callbacks, Destroy)};
  rig.instance_ = static_cast<CameraInstance *>(*rig.slot_);
  rig.frame<FrameKind::Idle>();
  return rig;
}

FrameRig FrameRig::floor(HostKind host, FrameKind frame) {
  FrameRig rig;
  rig.floorInstance_ = std::make_unique<CameraInstance>();
  rig.floorSlot_ = std::make_unique<InstanceSlot>(rig.floorInstance_.get());
  rig.slot_ = rig.floorSlot_.get();
  rig.instance_ = rig.floorInstance_.get();
  // Forward and UpKeyThenUpdate both take the stepping update, since floorKey stores a forward
  // command.
  rig.update_ = frame == FrameKind::Idle    ? floorUpdate
                : frame == FrameKind::Swing ? floorSwingUpdate
                                            : floorStepUpdate;
  rig.key_ = floorKey;
  // The floor has no placing step of its own, so its camera starts kTargetLead ahead of the target
  // along x.
  floorHandOver(serviceTable(host), {rig.target_.x + kTargetLead, rig.target_.y, rig.target_.z});
  rig.frame<FrameKind::Idle>();
  return rig;
}

void FrameRig::run(FrameKind kind, std::uint64_t count) {
  switch (kind) {
  case FrameKind::Idle:
    return runFrames<FrameKind::Idle>(*this, count);
  case FrameKind::Forward:
    return runFrames<FrameKind::Forward>(*this, count);
  case FrameKind::Swing:
    return runFrames<FrameKind::Swing>(*this, count);
  case FrameKind::UpKeyThenUpdate:
    return runFrames<FrameKind::UpKeyThenUpdate>(*this, count);
  }
}

} // namespace tarvex::bench
