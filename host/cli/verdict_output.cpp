/*
 * Renders a check verdict as a text line or a JSON object, and decides when the plug-in's captured
 * output goes with it. Plug-in text passes through terminalText for lines and jsonString for JSON.
 */
#include "host/cli/verdict_output.h"

#include "host/escape/escape.h"
#include "host/loader/call_in_progress.h"

#include <cstdint>

namespace tarvex::host::cli {
namespace {

using Kind = validate::CheckVerdict::Kind;

// Integers beyond this lose precision as JSON numbers in most readers.
constexpr uint64_t kLargestExactJsonInteger = uint64_t{1} << 53;

// A value outside the six kinds reads as CRASHED.
const char *kindName(Kind kind) {
  switch (kind) {
  case Kind::Passed:
    return "PASSED";
  case Kind::Failed:
    return "FAILED";
  case Kind::Crashed:
    return "CRASHED";
  case Kind::TimedOut:
    return "TIMEOUT";
  case Kind::Skipped:
    return "SKIPPED";
  case Kind::Warning:
    return "WARNING";
  }
  return "CRASHED";
}

std::string jsonNumber(uint64_t number) {
  const std::string digits = std::to_string(number);
  // 2^53 itself stays a number; 2^53 + 1 and above become quoted strings, so no reader rounds
  // them.
  return number > kLargestExactJsonInteger ? "\"" + digits + "\"" : digits;
}

std::string jsonOrNull(bool present, const std::string &text) {
  return present ? escape::jsonString(text) : "null";
}

std::string streamJson(const isolation::CapturedStream &stream) {
  return "{\"text\": " + escape::jsonString(stream.kept) +
         ", \"more_bytes\": " + jsonNumber(stream.dropped) + "}";
}

} // namespace

std::string verdictLine(const validate::CheckVerdict &verdict) {
  const std::string head = std::string(kindName(verdict.kind)) + " " + verdict.check;
  const std::string detail = escape::terminalText(verdict.detail);
  switch (verdict.kind) {
  case Kind::Passed:
    // Only PASSED puts its detail in parentheses. WARNING, FAILED and CRASHED take the default
    // branch, "KIND name: detail".
    return detail.empty() ? head : head + " (" + detail + ")";
  case Kind::TimedOut:
    return head + ": no verdict within " + std::to_string(verdict.timeoutSeconds) + " s";
  case Kind::Skipped:
    return head;
  default:
    return head + ": " + detail;
  }
}

bool showsPluginOutput(const validate::CheckVerdict &verdict, bool verbose) {
  // PASSED, WARNING and SKIPPED show the output only under --verbose.
  return verbose || verdict.kind == Kind::Failed || verdict.kind == Kind::Crashed ||
         verdict.kind == Kind::TimedOut;
}

std::string verdictJson(const validate::CheckVerdict &verdict,
                        const validate::CheckOptions &options, bool withOutput) {
  const bool passed = verdict.kind == Kind::Passed || verdict.kind == Kind::Warning;
  // A failed random sequence has its own seed; it replays alone.
  const uint64_t seed = verdict.seed.value_or(options.seed);
  // With its own seed a verdict replays one sequence, e.g. "--seed 7 --sequences 1 --length 400
  // --only random-sequences". Without one, the replay uses the options' seed and sequence count.
  const int sequences = verdict.seed ? 1 : options.sequences;
  // kNoCall and an empty call both give null.
  const bool called = !verdict.call.empty() && verdict.call != kNoCall;
  std::string breach = verdict.detail;
  // A timeout's breach names the limit, as its text line does, instead of using its detail.
  if (verdict.kind == Kind::TimedOut) {
    breach = "no verdict within " + std::to_string(verdict.timeoutSeconds) + " s";
  }
  // breach is null for PASSED, WARNING and SKIPPED. figures carries the detail only for PASSED and
  // WARNING, and only when it is non-empty.
  std::string json =
      "{\"check\": " + escape::jsonString(verdict.check) +
      ", \"verdict\": " + escape::jsonString(kindName(verdict.kind)) +
      ", \"breach\": " + jsonOrNull(!passed && verdict.kind != Kind::Skipped, breach) +
      ", \"figures\": " + jsonOrNull(passed && !verdict.detail.empty(), verdict.detail) +
      ", \"call\": " + jsonOrNull(called, verdict.call) + ", \"seed\": " + jsonNumber(seed) +
      ", \"replay\": " +
      escape::jsonString("--seed " + std::to_string(seed) + " --sequences " +
                         std::to_string(sequences) + " --length " + std::to_string(options.length) +
                         " --only " + verdict.check);
  if (withOutput) {
    json += ", \"plugin_output\": {\"stdout\": " + streamJson(verdict.output) +
            ", \"stderr\": " + streamJson(verdict.errors) + "}";
  }
  return json + "}";
}

std::string errorJson(const std::string &message) {
  return "{\"error\": " + escape::jsonString(message) + "}";
}

} // namespace tarvex::host::cli
