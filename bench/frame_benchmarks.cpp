// Per-frame cost of the plug-in's update and key callbacks against their floor.
#include "bench/allocation_counter.h"
#include "bench/ratio_reporter.h"
#include "bench/scenarios.h"

#include <benchmark/benchmark.h>

namespace tarvex::bench {
namespace {

template <FrameKind kind> void measureFrames(benchmark::State &state, const Scenario &scenario) {
  FrameRig rig = makeRig(scenario);
  const std::uint64_t processBefore = processAllocations();
  const std::uint64_t hostBefore = hostAllocations();
  for (auto _ : state) {
    rig.frame<kind>();
  }
  benchmark::DoNotOptimize(rig.position());
  using benchmark::Counter;
  state.counters[kProcessAllocations] =
      Counter(static_cast<double>(processAllocations() - processBefore), Counter::kAvgIterations);
  state.counters[kHostAllocations] =
      Counter(static_cast<double>(hostAllocations() - hostBefore), Counter::kAvgIterations);
}

void (*measureFramesOf(FrameKind frame))(benchmark::State &, const Scenario &) {
  switch (frame) {
  case FrameKind::Idle:
    return measureFrames<FrameKind::Idle>;
  case FrameKind::Forward:
    return measureFrames<FrameKind::Forward>;
  case FrameKind::Swing:
    return measureFrames<FrameKind::Swing>;
  case FrameKind::UpKeyThenUpdate:
    return measureFrames<FrameKind::UpKeyThenUpdate>;
  }
  return nullptr;
}

} // namespace
} // namespace tarvex::bench

int main(int argc, char **argv) {
  using namespace tarvex::bench;
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const Scenario &scenario : allScenarios()) {
    const std::string name = scenarioName(scenario);
    benchmark::RegisterBenchmark(name.c_str(), measureFramesOf(scenario.frame), scenario)
        ->Unit(benchmark::kNanosecond);
    if (!scenario.floor) {
      pairs.emplace_back(name, floorName(scenario));
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 2;
  }
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.sawAllocations() ? 1 : 0;
}
