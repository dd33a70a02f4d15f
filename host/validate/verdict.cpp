/*
 * Turns a child's ending and its printed output into one verdict line. A timeout wins outright.
 * Otherwise the child's own PASSED, FAILED or CRASHED line is used, unless the process ended
 * badly. A sanitizer SUMMARY line is appended to crashes.
 */
#include "host/validate/verdict.h"

#include <sstream>
#include <vector>

namespace tarvex::validate {
namespace {

std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    // Only a trailing \r is removed; other characters stay.
    if (!line.empty() && line.back() == '\r') { // text-mode output on Windows
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

bool startsWith(const std::string &line, const std::string &start) {
  // rfind starting at position 0 can match only at the start of the line.
  return line.rfind(start, 0) == 0;
}

// The line the child printed for this check: the verdict and the name, then the end, ':' or ' '.
std::string verdictLine(const std::vector<std::string> &lines, const std::string &name) {
  for (const std::string &line : lines) {
    for (const char *verdict : {"PASSED ", "FAILED ", "CRASHED "}) {
      const std::string start = verdict + name;
      // The character after the name must end the name, so the line "PASSED keys-extra" does not
      // count for a check named "keys".
      if (startsWith(line, start) &&
          (line.size() == start.size() || line[start.size()] == ':' || line[start.size()] == ' ')) {
        return line;
      }
    }
  }
  return {};
}

std::string sanitizerSummary(const std::vector<std::string> &lines) {
  for (const std::string &line : lines) {
    if (startsWith(line, "SUMMARY: ")) {
      return line;
    }
  }
  return {};
}

} // namespace

std::string verdictOf(const std::string &name, const ChildEnding &ending, int timeoutSeconds) {
  // A timeout is reported whatever the child printed before it.
  if (ending.kind == ChildEnding::Kind::TimedOut) {
    return "TIMEOUT " + name + ": no verdict within " + std::to_string(timeoutSeconds) + " s";
  }
  const std::vector<std::string> lines = linesOf(ending.output);
  std::string verdict = verdictLine(lines, name);
  const bool cleanEnd = ending.kind == ChildEnding::Kind::Exited;
  if (verdict.empty()) {
    verdict = "CRASHED " + name + ": " +
              (cleanEnd ? "exited with status " : "ended by signal or exception ") +
              std::to_string(ending.code) + " without a verdict";
  } else if (startsWith(verdict, "PASSED") && !(cleanEnd && ending.code == 0)) {
    verdict =
        "CRASHED " + name + ": ended with status " + std::to_string(ending.code) + " after passing";
  }
  // The first SUMMARY line is used, and only a crash verdict receives it.
  if (const std::string summary = sanitizerSummary(lines);
      startsWith(verdict, "CRASHED") && !summary.empty()) {
    verdict += " (" + summary + ")";
  }
  return verdict;
}

} // namespace tarvex::validate
