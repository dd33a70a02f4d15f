// The verdict of one check as a typed value, made from how its isolated child ended; host/cli
// renders it as text or JSON.
#pragma once

#include "host/isolation/outcome.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarvex::validate {

struct CheckVerdict {
  enum class Kind { Passed, Failed, Crashed, TimedOut, Skipped, Warning };
  std::string check;
  Kind kind = Kind::Skipped;
  // Passed: figures worth showing, or nothing; Warning: what could not be checked; Failed: the
  // breach; Crashed: what ended the check; TimedOut: nothing.
  std::string detail;
  std::string call;             // the call into the plug-in in progress, when one was
  std::optional<uint64_t> seed; // Failed: the seed of the random sequence that breached
  int timeoutSeconds = 0;       // TimedOut: the time it had
  isolation::CapturedStream output;
  isolation::CapturedStream errors;
};

// Figures of a check that passed with something it could not check begin with this.
inline constexpr char kWarningMark[] = "warning: ";

// The verdict of `check` from its outcome; `timeoutSeconds` is the time it had.
CheckVerdict verdictOf(const std::string &check, isolation::Outcome outcome, int timeoutSeconds);

} // namespace tarvex::validate
