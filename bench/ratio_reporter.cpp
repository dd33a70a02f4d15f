#include "bench/ratio_reporter.h"

#include <algorithm>
#include <cstdio>

namespace tarvex::bench {
namespace {

double median(std::vector<double> values) {
  if (values.empty()) {
    return 0.0;
  }
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double counter(const benchmark::BenchmarkReporter::Run &run, const char *name) {
  const auto found = run.counters.find(name);
  return found == run.counters.end() ? 0.0 : found->second.value;
}

} // namespace

RatioReporter::RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
    : pairs_(std::move(pairs)) {}

void RatioReporter::ReportRuns(const std::vector<Run> &runs) {
  std::vector<Run> shown;
  for (const Run &run : runs) {
    if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) {
      shown.push_back(run);
    }
    if (run.run_type == Run::RT_Aggregate || run.error_occurred) {
      continue;
    }
    Figures &figures = figures_[run.run_name.function_name];
    figures.nanoseconds.push_back(run.GetAdjustedCPUTime());
    const double process = counter(run, kProcessAllocations);
    const double host = counter(run, kHostAllocations);
    figures.processAllocations = std::max(figures.processAllocations, process);
    figures.hostAllocations = std::max(figures.hostAllocations, host);
    sawAllocations_ = sawAllocations_ || process != 0.0 || host != 0.0;
  }
  if (!shown.empty()) {
    ConsoleReporter::ReportRuns(shown);
  }
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::FILE *out = stdout;
  std::fflush(out);
  std::fprintf(out,
               "\nCPU time per frame, median of the repetitions; ratio = plug-in / its floor.\n");
  std::fprintf(out, "%-32s %8s %9s %6s  %s\n", "frame", "ns", "floor ns", "ratio",
               "allocs/frame (heap/host)");
  for (const auto &[name, floor] : pairs_) {
    if (figures_.count(name) == 0 || figures_.count(floor) == 0) {
      continue; // left out by a filter
    }
    const Figures &plugin = figures_[name];
    const double nanoseconds = median(plugin.nanoseconds);
    const double floorNanoseconds = median(figures_[floor].nanoseconds);
    const double ratio = floorNanoseconds > 0.0 ? nanoseconds / floorNanoseconds : 0.0;
    std::fprintf(out, "%-32s %8.2f %9.2f %6.2f  %g/%g\n", name.c_str(), nanoseconds,
                 floorNanoseconds, ratio, plugin.processAllocations, plugin.hostAllocations);
  }
  std::fprintf(out, "goal: ratio at most %.2f on the no-op host; allocations: %s\n", kGoalRatio,
               sawAllocations_ ? "SOME (must be none)" : "none");
  std::fflush(out);
}

} // namespace tarvex::bench
