/*
 * Extends the console reporter. Each run's counters are kept per benchmark name across
 * repetitions, while only single runs and aggregates are printed. Finalize adds a table with the
 * medians of plug-in time, floor time and ratio, plus the largest allocation counts seen.
 * sawAllocations_ latches on the first nonzero count, and main turns it into the exit status.
 */
#include "bench/ratio_reporter.h"

#include <algorithm>
#include <cstdio>

namespace tarvex::bench {
namespace {

// Takes a copy because it sorts. An even count averages the two middle values, so {1, 3, 4, 9}
// gives (3 + 4) / 2 = 3.5. An empty list gives 0.
double median(std::vector<double> values) {
  if (values.empty()) {
    return 0.0;
  }
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// A counter missing from a run reads as 0, which also counts as no allocation.
double counter(const benchmark::BenchmarkReporter::Run &run, const char *name) {
  const auto found = run.counters.find(name);
  return found == run.counters.end() ? 0.0 : found->second.value;
}

} // namespace

RatioReporter::RatioReporter(const std::vector<std::string> &names) {
  for (const std::string &name : names) {
    figures_.push_back({});
    figures_.back().name = name;
  }
}

// Names not passed to the constructor are appended, so the summary lists them after the known
// ones, in order of first report.
RatioReporter::Figures &RatioReporter::figuresOf(const std::string &name) {
  const auto found = std::find_if(figures_.begin(), figures_.end(),
                                  [&name](const Figures &figures) { return figures.name == name; });
  if (found != figures_.end()) {
    return *found;
  }
  figures_.push_back({});
  figures_.back().name = name;
  return figures_.back();
}

void RatioReporter::ReportRuns(const std::vector<Run> &runs) {
  std::vector<Run> shown;
  for (const Run &run : runs) {
    // With repetitions only the aggregate rows are printed; a benchmark run once is printed as is.
    if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) {
      shown.push_back(run);
    }
    // Aggregates are left out of the figures because they only summarise the repetitions already
    // kept; errored runs are left out too.
    if (run.run_type == Run::RT_Aggregate || run.error_occurred) {
      continue;
    }
    Figures &figures = figuresOf(run.run_name.function_name);
    figures.plugin.push_back(counter(run, kPluginNanoseconds));
    figures.floor.push_back(counter(run, kFloorNanoseconds));
    figures.ratio.push_back(counter(run, kRatio));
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
  std::fprintf(
      out,
      "\nPer frame, medians over the repetitions; ratio = plug-in / its floor, block by block.\n");
  std::fprintf(out, "%-24s %8s %9s %6s  %s\n", "frame/host", "ns", "floor ns", "ratio",
               "allocs/frame (heap/host)");
  for (const Figures &figures : figures_) {
    if (figures.ratio.empty()) {
      continue; // left out by a filter
    }
    std::fprintf(out, "%-24s %8.2f %9.2f %6.2f  %g/%g\n", figures.name.c_str(),
                 median(figures.plugin), median(figures.floor), median(figures.ratio),
                 figures.processAllocations, figures.hostAllocations);
  }
  std::fprintf(out, "goal: ratio at most %.2f on the no-op host; allocations: %s\n", kGoalRatio,
               sawAllocations_ ? "SOME (must be none)" : "none");
  std::fflush(out);
}

} // namespace tarvex::bench
