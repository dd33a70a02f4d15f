// One camera instance of the plug-in on a stand-in host whose geometry answers what the test
// scripts: every HostPolarToPoint returns `nextPoint`, every HostPointToPolar returns
// `measured`. The call log records what the plug-in passed.
#pragma once

#include "support/host_calls.h"
#include "support/plugin_fixture.h"

#include <array>

namespace tarvex::test {

inline constexpr double kHalfTurn = 3.1415926;
inline constexpr float kSwingAfterOneRight = 0.20174533f;
inline constexpr float kSwingAfterOneLeft = 0.19825467f;

class ScriptedCameraTest : public PluginTest {
protected:
  ScriptedCameraTest() {
    host.polarToPoint = [this](const Vec3 &, const Polar3 &) { return nextPoint; };
    host.pointToPolar = [this](const Vec3 &, const Vec3 &) { return measured; };
  }

  // One frame of the instance in `slot`; the position the plug-in wrote.
  Vec3 frame() { return session.update(slot, target, startAngles); }

  // Creates the instance and lets its first frame place it; the call log starts empty after.
  void createPlaced() {
    slot = session.create();
    frame();
    host.clearCalls();
  }

  // The command an Up key at `clock` stores in the instance.
  CameraCommand upAt(uint32_t clock) {
    host.clock = clock;
    session.key(KeyUp);
    return instance().command;
  }

  // Leaves later Up keys storing back steps: an Up at `clock` is carried out from within
  // 100 units of the target. The last measurement is `measured` again afterwards.
  void reverseForwardSteps(uint32_t clock) {
    const double distance = measured.distance;
    measured.distance = 50.0;
    frame();
    upAt(clock);
    frame();
    measured.distance = distance;
    frame();
    host.clearCalls();
  }

  CameraInstance &instance() { return instanceIn(slot); }

  // The arguments of the only HostPolarToPoint call logged.
  std::vector<double> placementArgs() const {
    const auto placements = host.callsTo(HostEntryPolarToPoint);
    return placements.size() == 1 ? placements[0].args : std::vector<double>{};
  }

  Vec3 target{12.5, -40.25, 0.1};
  std::array<double, 2> startAngles{0.75, -0.125};
  Vec3 nextPoint{300.5, -220.25, 47.0};
  // Angles for which other orders of the swing sums give other bits.
  Polar3 measured{0.9, -1.99, 640.0};
  InstanceSlot *slot = nullptr;
};

} // namespace tarvex::test
