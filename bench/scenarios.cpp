/*
 * Lists every frame kind on both host tables, each as a floor scenario followed by its plug-in
 * scenario, 16 in all. It also turns a scenario into its name or into a ready FrameRig.
 */
#include "bench/scenarios.h"

namespace tarvex::bench {

std::string frameOnHostName(const Scenario &scenario) {
  return std::string(frameName(scenario.frame)) + "/" + hostName(scenario.host);
}

std::string scenarioName(const Scenario &scenario) {
  return (scenario.floor ? "floor/" : "plugin/") + frameOnHostName(scenario);
}

std::vector<Scenario> allScenarios() {
  std::vector<Scenario> scenarios;
  for (HostKind host : {HostKind::NoOp, HostKind::StandInGeometry}) {
    for (FrameKind frame :
         {FrameKind::Idle, FrameKind::Forward, FrameKind::Swing, FrameKind::UpKeyThenUpdate}) {
      // frame_benchmarks registers only the plug-in entries and builds each floor from them.
      scenarios.push_back({frame, host, true});
      scenarios.push_back({frame, host, false});
    }
  }
  return scenarios;
}

FrameRig makeRig(const Scenario &scenario) {
  return scenario.floor ? FrameRig::floor(scenario.host, scenario.frame)
                        : FrameRig::plugin(scenario.host);
}

} // namespace tarvex::bench
