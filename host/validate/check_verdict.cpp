/*
 * Turns how a check's isolated child ended into a CheckVerdict. A finished child passes or warns
 * according to its result text, and a failed one carries its breach and seed. A crash or
 * unexpected exit is described with the call in progress and any sanitizer summary found in its
 * error output.
 */
#include "host/validate/check_verdict.h"

#include "host/loader/call_in_progress.h"

#include <string_view>

namespace tarvex::validate {
namespace {

// A sanitizer's one-line summary in the child's error output, to say why a child crashed.
std::string sanitizerSummary(const std::string &errors) {
  const std::size_t at = errors.find("SUMMARY: ");
  if (at == std::string::npos) {
    return {};
  }
  // When no newline follows, find returns npos and npos - at is larger than the rest of the text,
  // so substr takes everything to the end; a summary at offset 40 whose newline is at 90 yields 50
  // characters.
  return errors.substr(at, errors.find('\n', at) - at);
}

std::string duringCall(const std::string &call) {
  // Yields nothing when the noted call is empty or is host::kNoCall, so a detail only names a call
  // that was really in progress.
  return call.empty() || call == host::kNoCall ? "" : " during " + call;
}

} // namespace

CheckVerdict verdictOf(const std::string &check, isolation::Outcome outcome, int timeoutSeconds) {
  using OutcomeKind = isolation::Outcome::Kind;
  CheckVerdict verdict;
  verdict.check = check;
  verdict.call = outcome.call;
  verdict.timeoutSeconds = timeoutSeconds;
  switch (outcome.kind) {
  case OutcomeKind::Finished:
    if (std::string_view(outcome.result).starts_with(kWarningMark)) {
      verdict.kind = CheckVerdict::Kind::Warning;
      // sizeof counts the array's NUL, so subtracting one skips exactly the mark's characters.
      verdict.detail = outcome.result.substr(sizeof(kWarningMark) - 1);
    } else {
      verdict.kind = CheckVerdict::Kind::Passed;
      verdict.detail = outcome.result;
    }
    break;
  case OutcomeKind::Failed:
    verdict.kind = CheckVerdict::Kind::Failed;
    verdict.detail = outcome.result;
    verdict.seed = outcome.seed;
    break;
  case OutcomeKind::Crashed:
    verdict.kind = CheckVerdict::Kind::Crashed;
    // A signal after the result was written still counts as a crash; otherwise the child's own
    // crash report, when it left one, is preferred over the bare signal number.
    verdict.detail =
        outcome.afterResult ? "ended by signal " + std::to_string(outcome.status) + " after passing"
        : outcome.crash.empty() ? "ended by signal or exception " + std::to_string(outcome.status) +
                                      " without a verdict" + duringCall(outcome.call)
                                : outcome.crash + duringCall(outcome.call);
    break;
  case OutcomeKind::Exited:
    verdict.kind = CheckVerdict::Kind::Crashed;
    verdict.detail = outcome.afterResult
                         ? "ended with status " + std::to_string(outcome.status) + " after passing"
                         : "exited with status " + std::to_string(outcome.status) +
                               " without a verdict" + duringCall(outcome.call);
    break;
  case OutcomeKind::TimedOut:
    verdict.kind = CheckVerdict::Kind::TimedOut;
    break;
  case OutcomeKind::Skipped:
    verdict.kind = CheckVerdict::Kind::Skipped;
    break;
  }
  if (verdict.kind == CheckVerdict::Kind::Crashed) {
    if (const std::string summary = sanitizerSummary(outcome.errors.kept); !summary.empty()) {
      verdict.detail += " (" + summary + ")";
    }
  }
  // The outcome was taken by value, so its captured streams can be moved out rather than copied.
  verdict.output = std::move(outcome.output);
  verdict.errors = std::move(outcome.errors);
  return verdict;
}

} // namespace tarvex::validate
