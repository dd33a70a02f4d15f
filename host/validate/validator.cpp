/*
 * Runs each chosen check in a child process of its own through isolation::Isolation and reads the
 * child's ending into a CheckVerdict. The parent builds the child's command line; the child enters
 * runCheckHere, runs the check and reports back. loadFailure runs the separate loading step, which
 * is not among allChecks, and runChecks runs the chosen checks in order with a progress line.
 */
#include "host/validate/validator.h"

#include "host/isolation/child_side.h"
#include "host/loader/call_in_progress.h"
#include "host/loader/plugin_loader.h"
#include "host/validate/breach.h"
#include "host/validate/crash_reporter.h"
#include "host/validate/progress.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

namespace tarvex::validate {
namespace {

// The step before the checks: the file loads and has the five entry points.
constexpr char kLoading[] = "loading";
// Calls that a single timeout covers, 300 sequences of 400 calls.
constexpr double kCallsPerTimeout = 300.0 * 400.0;

std::string checkLoading(const CheckOptions &options) {
  host::noteCallInProgress("loading the plug-in (its start-up code)");
  // Opening a fresh copy runs the plug-in's start-up code; a failure there ends the step, and
  // success reports no figures.
  host::PluginLibrary::openFreshCopy(options.plugin);
  return {};
}

const Check kLoadingStep{kLoading, "the file loads and has the five entry points", checkLoading};

std::vector<const Check *> chosenChecks(const std::vector<std::string> &only) {
  std::vector<const Check *> chosen;
  // With no names given every check runs; names run in the order given, and a name given twice
  // runs twice.
  if (only.empty()) {
    for (const Check &check : allChecks()) {
      chosen.push_back(&check);
    }
  }
  for (const std::string &name : only) {
    const Check *check = findCheck(name);
    if (check == nullptr) {
      throw std::invalid_argument("no check named '" + name + "' (see --list)");
    }
    chosen.push_back(check);
  }
  return chosen;
}

// The random sequences take time in proportion to their calls; every other check does fixed work.
std::chrono::milliseconds budgetFor(const Check &check, const ValidateOptions &options) {
  double scale = 1.0;
  // For example, 600 sequences of 400 calls give 240000 / 120000 = 2, so the default 120 s becomes
  // 240 s; fewer calls never go below the plain timeout.
  if (std::string_view(check.name) == "random-sequences") {
    scale =
        std::max(1.0, double(options.check.sequences) * options.check.length / kCallsPerTimeout);
  }
  return std::chrono::milliseconds(static_cast<long long>(options.timeoutSeconds * 1000.0 * scale));
}

// The user knows the file they named, not the child's copy of it.
void replaceAll(std::string &text, const std::string &from, const std::string &to) {
  // Searching resumes after the inserted text, so a `to` that contains `from` does not loop; an
  // empty `from` changes nothing.
  for (std::size_t at = 0; !from.empty() && (at = text.find(from, at)) != std::string::npos;
       at += to.size()) {
    text.replace(at, from.size(), to);
  }
}

} // namespace

Validation::Validation(const ValidateOptions &options)
    : options_(options), checks_(chosenChecks(options.only)),
      isolation_(options.check.plugin, options.unsandboxed) {}

CheckVerdict Validation::verdictFor(const Check &check) {
  const CheckOptions &given = options_.check;
  const std::chrono::milliseconds budget = budgetFor(check, options_);
  isolation::IsolatedOperation operation;
  operation.arguments = {"validate",    isolation_.pluginInChild(),
                         "--seed",      std::to_string(given.seed),
                         "--sequences", std::to_string(given.sequences),
                         "--length",    std::to_string(given.length),
                         "--run-check", check.name};
  operation.timeout = budget;
  CheckVerdict verdict = validate::verdictOf(check.name, isolation_.run(operation),
                                             static_cast<int>(budget.count() / 1000));
  replaceAll(verdict.detail, isolation_.pluginInChild(), given.plugin.string());
  return verdict;
}

std::optional<CheckVerdict> Validation::loadFailure() {
  CheckVerdict verdict = verdictFor(kLoadingStep);
  if (verdict.kind == CheckVerdict::Kind::Passed) {
    return std::nullopt;
  }
  return verdict;
}

void Validation::runChecks(const std::function<void(const CheckVerdict &)> &verdictOut) {
  Progress progress(checks_.size());
  for (const Check *chosen : checks_) {
    progress.starting(chosen->name);
    const CheckVerdict verdict = verdictFor(*chosen);
    // The progress line is cleared before the verdict is handed on, so the verdict does not print
    // on top of it.
    progress.clear();
    verdictOut(verdict);
  }
}

void runCheckHere(const std::string &name, const CheckOptions &options) {
  // Stays 1 unless the check finishes, so every failure path exits nonzero.
  int status = 1;
  try {
    isolation::becomeIsolatedChild();
  } catch (const std::exception &error) {
    std::fprintf(stderr, "tarvex-host: --run-check is for the checks' own child processes: %s\n",
                 error.what());
    // Exit status 2 tells this misuse apart from a failed check.
    std::_Exit(2);
  }
  reportFatalEndings();
  try {
    const Check *check = name == kLoading ? &kLoadingStep : findCheck(name);
    if (check == nullptr) {
      throw std::invalid_argument("no such check");
    }
    const std::string figures = check->run(options);
    // Everything buffered is flushed before reporting, because std::_Exit does not flush streams
    // or run destructors.
    std::fflush(nullptr);
    isolation::reportToParent(isolation::ReportKind::Finished, figures);
    status = 0;
  } catch (const SequenceBreach &breach) {
    std::fflush(nullptr);
    // The seed travels to the parent with the failure.
    isolation::reportToParent(isolation::ReportKind::Failed, breach.what(), {}, &breach.seed);
  } catch (const std::exception &error) {
    std::fflush(nullptr);
    isolation::reportToParent(isolation::ReportKind::Failed, error.what());
  }
  std::_Exit(status);
}

} // namespace tarvex::validate
