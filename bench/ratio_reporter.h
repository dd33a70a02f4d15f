// The console report, followed by a summary: for every frame the medians over the repetitions
// of the plug-in's time, its floor's time and their ratio, and the allocations per frame.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace tarvex::bench {

// Counters every benchmark reports, per frame.
inline constexpr char kPluginNanoseconds[] = "ns";
inline constexpr char kFloorNanoseconds[] = "floor_ns";
inline constexpr char kRatio[] = "ratio";
inline constexpr char kProcessAllocations[] = "allocs";
inline constexpr char kHostAllocations[] = "host_allocs";

inline constexpr double kGoalRatio = 1.25;

class RatioReporter : public benchmark::ConsoleReporter {
public:
  // The benchmarks' names, in the order the summary lists them.
  explicit RatioReporter(const std::vector<std::string> &names);

  // Shows only the aggregates of repeated benchmarks; keeps every repetition's counters.
  void ReportRuns(const std::vector<Run> &runs) override;
  void Finalize() override;

  bool sawAllocations() const { return sawAllocations_; }

private:
  struct Figures {
    std::string name;
    std::vector<double> plugin; // one per repetition
    std::vector<double> floor;
    std::vector<double> ratio;
    double processAllocations = 0; // the most of any repetition
    double hostAllocations = 0;
  };

  Figures &figuresOf(const std::string &name);

  std::vector<Figures> figures_;
  bool sawAllocations_ = false;
};

} // namespace tarvex::bench
