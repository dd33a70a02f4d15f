// Runs every scenario for a number of frames with callgrind's instrumentation on around them
// only, and dumps one profile per scenario named after it. Run under
//   valgrind --tool=callgrind --instr-atstart=no tarvex_count_instructions [frames]
#include "bench/scenarios.h"

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::uint64_t kDefaultFrames = 100000;
constexpr std::uint64_t kWarmUpFrames = 1000;

} // namespace

int main(int argc, char **argv) {
  using namespace tarvex::bench;
  const std::uint64_t frames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : kDefaultFrames;
  if (frames == 0) {
    std::fprintf(stderr, "usage: %s [frames]\n", argv[0]);
    return 2;
  }
  for (const Scenario &scenario : allScenarios()) {
    const std::string name = scenarioName(scenario);
    FrameRig rig = makeRig(scenario);
    rig.run(scenario.frame, kWarmUpFrames);
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    rig.run(scenario.frame, frames);
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT(name.c_str());
  }
  std::printf("%llu frames per scenario\n", static_cast<unsigned long long>(frames));
  return 0;
}
