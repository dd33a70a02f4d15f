// What the benchmark and the instruction count measure: every kind of frame on either host
// table, once for the plug-in and once for its floor.
#pragma once

#include "bench/frame_rig.h"

#include <string>
#include <vector>

namespace tarvex::bench {

struct Scenario {
  FrameKind frame;
  HostKind host;
  bool floor;
};

// "plugin/<frame>/<host>" or "floor/<frame>/<host>".
std::string scenarioName(const Scenario &scenario);
// The name of the floor a plug-in scenario is set against.
std::string floorName(const Scenario &scenario);

std::vector<Scenario> allScenarios();

FrameRig makeRig(const Scenario &scenario);

} // namespace tarvex::bench
