// One camera driven frame by frame through a callback record: either the plug-in, loaded from a
// private copy and handed a benchmark service table, or the floor against the same table.
#pragma once

#include "bench/service_tables.h"
#include "host/loader/plugin_loader.h"

#include <cstdint>
#include <memory>

namespace tarvex::bench {

enum class FrameKind { Idle, Forward, Swing, UpKeyThenUpdate };

// Forward frames keep the target this far ahead of the camera, so every frame is alike.
inline constexpr double kTargetLead = 1000.0;

const char *frameName(FrameKind frame);

class FrameRig {
public:
  // The plug-in with one instance created and placed by a first update.
  static FrameRig plugin(HostKind host);
  // The floor for frames of the given kind.
  static FrameRig floor(HostKind host, FrameKind frame);

  template <FrameKind kind> void frame() {
    if constexpr (kind == FrameKind::Forward) {
      instance_->command = CmdForward;
    } else if constexpr (kind == FrameKind::Swing) {
      instance_->command = CmdSwingRight;
    } else if constexpr (kind == FrameKind::UpKeyThenUpdate) {
      key_(KeyUp);
    }
    update_(slot_, &target_, startAngles_, &out_);
    if constexpr (kind == FrameKind::Forward || kind == FrameKind::UpKeyThenUpdate) {
      target_.x = out_.x - kTargetLead;
    }
  }

  // Runs `count` frames of the given kind.
  void run(FrameKind kind, std::uint64_t count);

  const Vec3 &position() const { return out_; }

private:
  FrameRig() = default;

  // Declared before the instance, so the instance is destroyed before the library unloads.
  std::unique_ptr<host::PluginLibrary> library_;
  std::unique_ptr<InstanceSlot, CameraDestroyFn> pluginInstance_{nullptr, nullptr};
  std::unique_ptr<CameraInstance> floorInstance_;
  std::unique_ptr<InstanceSlot> floorSlot_;
  CameraUpdateFn update_ = nullptr;
  CameraKeyFn key_ = nullptr;
  InstanceSlot *slot_ = nullptr;
  CameraInstance *instance_ = nullptr;
  Vec3 target_{};
  double startAngles_[2] = {0.0, 0.0};
  Vec3 out_{};
};

} // namespace tarvex::bench
