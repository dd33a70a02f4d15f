// The console report, followed by a summary: for every plug-in frame its median CPU time, the
// median of its floor from the same run, their ratio, and the allocations counted per frame.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarvex::bench {

inline constexpr char kProcessAllocations[] = "allocs";
inline constexpr char kHostAllocations[] = "host_allocs";
inline constexpr double kGoalRatio = 1.25;

class RatioReporter : public benchmark::ConsoleReporter {
public:
  // Names of the plug-in benchmarks in report order, each with the name of its floor.
  explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs);

  // Shows only the aggregates of repeated benchmarks; keeps every repetition's figures.
  void ReportRuns(const std::vector<Run> &runs) override;
  void Finalize() override;

  bool sawAllocations() const { return sawAllocations_; }

private:
  struct Figures {
    std::vector<double> nanoseconds; // CPU time per frame, one per repetition
    double processAllocations = 0;   // per frame, the most of any repetition
    double hostAllocations = 0;
  };

  std::vector<std::pair<std::string, std::string>> pairs_;
  std::map<std::string, Figures> figures_;
  bool sawAllocations_ = false;
};

} // namespace tarvex::bench
