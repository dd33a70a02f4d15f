#include "host/validate/validator.h"

#include "host/loader/private_folder.h"
#include "host/validate/breach.h"
#include "host/validate/child_process.h"
#include "host/validate/crash_reporter.h"
#include "host/validate/verdict.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace tarvex::validate {
namespace {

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

} // namespace

int validatePlugin(const ValidateOptions &options) {
  const std::vector<const Check *> checks = chosenChecks(options.only);
  const auto folder = host::PrivateFolder::hold(); // one for the whole run
  const CheckOptions &check = options.check;
  std::printf("validating %s\n", check.plugin.string().c_str());
  std::fflush(stdout);
  int passed = 0;
  int failed = 0;
  for (const Check *chosen : checks) {
    const ChildEnding ending =
        runThisProgram({"validate", check.plugin.string(), "--seed", std::to_string(check.seed),
                        "--sequences", std::to_string(check.sequences), "--length",
                        std::to_string(check.length), "--run-check", chosen->name},
                       std::chrono::seconds(options.timeoutSeconds));
    const std::string verdict = verdictOf(chosen->name, ending, options.timeoutSeconds);
    (verdict.rfind("PASSED", 0) == 0 ? passed : failed) += 1;
    std::printf("%s\n", verdict.c_str());
    std::fflush(stdout);
  }
  std::printf("%d passed, %d failed\n", passed, failed);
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
    const Check *check = findCheck(name);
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
