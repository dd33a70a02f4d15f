// Per-frame cost of the plug-in's update and key callbacks against their floor. Each benchmark
// runs the plug-in and its floor in alternating blocks of frames, so both see the same machine
// load, and reports the medians of the blocks: a preempted block does not move them. The time
// the library shows is that of one pair of blocks; the per-frame figures are the counters.
#include "bench/allocation_counter.h"
#include "bench/ratio_reporter.h"
#include "bench/scenarios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace tarvex::bench {
namespace {

// Long enough that reading the clock costs next to nothing, short enough that most blocks run
// without being preempted.
constexpr int kBlockFrames = 1000;

template <FrameKind kind> double blockNanoseconds(FrameRig &rig) {
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < kBlockFrames; ++frame) {
    rig.frame<kind>();
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return std::chrono::duration<double, std::nano>(elapsed).count();
}

double median(std::vector<double> &values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

template <FrameKind kind>
void measureAgainstFloor(benchmark::State &state, const Scenario &scenario) {
  FrameRig plugin = makeRig(scenario);
  FrameRig floor = makeRig({scenario.frame, scenario.host, true});
  std::vector<double> pluginBlocks;
  std::vector<double> floorBlocks;
  std::vector<double> ratios;
  for (auto *blocks : {&pluginBlocks, &floorBlocks, &ratios}) {
    blocks->reserve(static_cast<std::size_t>(state.max_iterations));
  }
  std::uint64_t processCount = 0;
  std::uint64_t hostCount = 0;
  bool pluginFirst = true;
  for (auto _ : state) {
    double floorTime = pluginFirst ? 0.0 : blockNanoseconds<kind>(floor);
    const std::uint64_t processBefore = processAllocations();
    const std::uint64_t hostBefore = hostAllocations();
    const double pluginTime = blockNanoseconds<kind>(plugin);
    processCount += processAllocations() - processBefore;
    hostCount += hostAllocations() - hostBefore;
    if (pluginFirst) {
      floorTime = blockNanoseconds<kind>(floor);
    }
    pluginFirst = !pluginFirst;
    pluginBlocks.push_back(pluginTime);
    floorBlocks.push_back(floorTime);
    ratios.push_back(pluginTime / floorTime);
  }
  benchmark::DoNotOptimize(plugin.position());
  benchmark::DoNotOptimize(floor.position());
  const double frames = static_cast<double>(state.iterations()) * kBlockFrames;
  state.counters[kPluginNanoseconds] = median(pluginBlocks) / kBlockFrames;
  state.counters[kFloorNanoseconds] = median(floorBlocks) / kBlockFrames;
  state.counters[kRatio] = median(ratios);
  state.counters[kProcessAllocations] = static_cast<double>(processCount) / frames;
  state.counters[kHostAllocations] = static_cast<double>(hostCount) / frames;
}

void (*measureAgainstFloorOf(FrameKind frame))(benchmark::State &, const Scenario &) {
  switch (frame) {
  case FrameKind::Idle:
    return measureAgainstFloor<FrameKind::Idle>;
  case FrameKind::Forward:
    return measureAgainstFloor<FrameKind::Forward>;
  case FrameKind::Swing:
    return measureAgainstFloor<FrameKind::Swing>;
  case FrameKind::UpKeyThenUpdate:
    return measureAgainstFloor<FrameKind::UpKeyThenUpdate>;
  }
  return nullptr;
}

} // namespace
} // namespace tarvex::bench

int main(int argc, char **argv) {
  using namespace tarvex::bench;
  std::vector<std::string> names;
  for (const Scenario &scenario : allScenarios()) {
    if (!scenario.floor) {
      names.push_back(frameOnHostName(scenario));
      benchmark::RegisterBenchmark(names.back().c_str(), measureAgainstFloorOf(scenario.frame),
                                   scenario);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 2;
  }
  RatioReporter reporter(names);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.sawAllocations() ? 1 : 0;
}
