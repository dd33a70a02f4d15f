#include "host/validate/validator.h"

#include "host/validate/breach.h"
#include "host/validate/child_process.h"
#include "host/validate/crash_reporter.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sstream>

namespace tarvex::validate {
namespace {

const char *const kVerdicts[] = {"PASSED ", "FAILED ", "CRASHED "};

std::string firstLineStarting(const std::string &text, const std::string &start) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(start, 0) == 0) {
      return line;
    }
  }
  return {};
}

std::string verdictLine(const std::string &output, const std::string &name) {
  for (const char *verdict : kVerdicts) {
    const std::string start = verdict + name;
    std::string line = firstLineStarting(output, start);
    if (line.empty()) {
      continue;
    }
    if (line.size() == start.size() || line[start.size()] == ':' || line[start.size()] == ' ') {
      return line;
    }
  }
  return {};
}

// What a child's ending says about its check, as one verdict line.
std::string verdictOf(const std::string &name, const ChildEnding &ending, int timeoutSeconds) {
  if (ending.kind == ChildEnding::Kind::TimedOut) {
    return "TIMEOUT " + name + ": no verdict within " + std::to_string(timeoutSeconds) + " s";
  }
  std::string verdict = verdictLine(ending.output, name);
  const bool cleanEnd = ending.kind == ChildEnding::Kind::Exited;
  if (verdict.empty()) {
    verdict = "CRASHED " + name + ": " +
              (cleanEnd ? "exited with status " : "ended by signal or exception ") +
              std::to_string(ending.code) + " without a verdict";
  } else if (verdict.rfind("PASSED", 0) == 0 && !(cleanEnd && ending.code == 0)) {
    verdict =
        "CRASHED " + name + ": ended with status " + std::to_string(ending.code) + " after passing";
  }
  if (verdict.rfind("CRASHED", 0) == 0) {
    if (const std::string summary = firstLineStarting(ending.output, "SUMMARY: ");
        !summary.empty()) {
      verdict += " (" + summary + ")";
    }
  }
  return verdict;
}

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
  } catch (const Breach &breach) {
    std::printf("FAILED %s: %s\n", name.c_str(), breach.what());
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
