#include "host/validate/validator.h"

#include "host/escape/escape.h"
#include "host/loader/call_in_progress.h"
#include "host/loader/plugin_loader.h"
#include "host/loader/private_folder.h"
#include "host/validate/breach.h"
#include "host/validate/child_process.h"
#include "host/validate/crash_reporter.h"
#include "host/validate/json_verdict.h"
#include "host/validate/progress.h"
#include "host/validate/unprivileged_check.h"
#include "host/validate/verdict.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

namespace tarvex::validate {
namespace {

// The step before the checks: the file loads and has the five entry points.
constexpr char kLoading[] = "loading";
constexpr double kCallsPerTimeout = 300.0 * 400.0;

std::string checkLoading(const CheckOptions &options) {
  host::noteCallInProgress("loading the plug-in (its start-up code)");
  host::PluginLibrary::openFreshCopy(options.plugin);
  return {};
}

const Check kLoadingStep{kLoading, "the file loads and has the five entry points", checkLoading};

std::vector<const Check *> chosenChecks(const std::vector<std::string> &only) {
  std::vector<const Check *> chosen;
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
  if (std::string_view(check.name) == "random-sequences") {
    scale =
        std::max(1.0, double(options.check.sequences) * options.check.length / kCallsPerTimeout);
  }
  return std::chrono::milliseconds(static_cast<long long>(options.timeoutSeconds * 1000.0 * scale));
}

std::string verdictFor(const Check &check, const ValidateOptions &options) {
  const CheckOptions &given = options.check;
  const std::chrono::milliseconds budget = budgetFor(check, options);
  const CheckFolder folder(given.plugin);
  const ChildEnding ending =
      runThisProgram({"validate", folder.plugin().string(), "--seed", std::to_string(given.seed),
                      "--sequences", std::to_string(given.sequences), "--length",
                      std::to_string(given.length), "--run-check", check.name},
                     budget);
  std::string verdict = verdictOf(check.name, ending, static_cast<int>(budget.count() / 1000));
  // The user knows the file they named, not the check's copy of it.
  const std::string copy = folder.plugin().string();
  for (std::size_t at;
       copy != given.plugin.string() && (at = verdict.find(copy)) != std::string::npos;) {
    verdict.replace(at, copy.size(), given.plugin.string());
  }
  return verdict;
}

// One line for a plug-in that does not load: the reason, without the verdict's frame.
std::string loadFailure(const std::string &verdict) {
  const std::string failed = std::string("FAILED ") + kLoading + ": ";
  return verdict.rfind(failed, 0) == 0 ? verdict.substr(failed.size()) : verdict;
}

} // namespace

int validatePlugin(const ValidateOptions &options) {
  const std::vector<const Check *> checks = chosenChecks(options.only);
  const auto folder = host::PrivateFolder::hold(); // one for the whole run
  const CheckOptions &check = options.check;
  if (const std::string loading = verdictFor(kLoadingStep, options);
      loading.rfind("PASSED", 0) != 0) {
    std::fprintf(stderr, "tarvex-host: %s\n", loadFailure(loading).c_str());
    return 1;
  }
  if (!options.json) {
    std::printf("validating %s\n", host::escape::terminalText(check.plugin.string()).c_str());
    std::fflush(stdout);
  }
  Progress progress(checks.size());
  int passed = 0;
  int failed = 0;
  for (const Check *chosen : checks) {
    progress.starting(chosen->name);
    const std::string verdict = verdictFor(*chosen, options);
    progress.clear();
    (verdict.rfind("PASSED", 0) == 0 ? passed : failed) += 1;
    std::printf("%s\n",
                options.json ? jsonVerdict(chosen->name, verdict, check).c_str() : verdict.c_str());
    std::fflush(stdout);
  }
  if (!options.json) {
    std::printf("%d passed, %d failed\n", passed, failed);
  }
  return failed == 0 ? 0 : 1;
}

void runCheckHere(const std::string &name, const CheckOptions &options) {
#ifndef _WIN32
  endWithParentProcess();
#endif
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  reportFatalEndingsAs(name.c_str());
  int status = 1;
  try {
    dropRootPrivileges(options.plugin.parent_path());
    const Check *check = name == kLoading ? &kLoadingStep : findCheck(name);
    if (check == nullptr) {
      throw std::invalid_argument("no such check");
    }
    const std::string figures = check->run(options);
    std::printf("PASSED %s%s\n", name.c_str(),
                figures.empty() ? "" : (" (" + figures + ")").c_str());
    status = 0;
  } catch (const std::exception &error) {
    std::printf("FAILED %s: %s\n", name.c_str(), error.what());
  }
  std::fflush(stdout);
  std::_Exit(status);
}

void listChecks() {
  for (const Check &check : allChecks()) {
    std::printf("%-18s %s\n", check.name, check.promise);
  }
}

} // namespace tarvex::validate
