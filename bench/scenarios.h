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

// "<frame>/<host>".
std::string frameOnHostName(const Scenario &scenario);
// "plugin/<frame>/<host>" or "floor/<frame>/<host>".
std::string scenarioName(const Scenario &scenario);

std::vector<Scenario> allScenarios();

FrameRig makeRig(const Scenario &scenario);

} // namespace tarvex::bench
