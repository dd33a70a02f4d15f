/*
 * Splits a verdict line into its first word (the verdict) and, unless that word is PASSED, the
 * text after the first ": " following it (the breach), then builds one JSON object with a replay
 * command line. A "(replay: --seed N" inside the breach replaces the run's seed with N and cuts
 * the sequences to 1.
 */
#include "host/validate/json_verdict.h"

#include "host/escape/escape.h"

#include <string_view>

namespace tarvex::validate {
using host::escape::jsonString;

std::string jsonVerdict(const std::string &check, const std::string &verdictLine,
                        const CheckOptions &options) {
  const std::size_t space = verdictLine.find(' ');
  const std::string verdict = verdictLine.substr(0, space);
  const std::size_t colon = verdictLine.find(": ", space);
  // A line with no space gives npos for space, so the whole line is the verdict and the search for
  // ": " from npos fails, leaving no breach.
  const bool breached = verdict != "PASSED" && colon != std::string::npos;
  const std::string breach = breached ? verdictLine.substr(colon + 2) : "";

  // A failed random sequence names its own seed; it replays alone.
  std::string seed = std::to_string(options.seed);
  std::string sequences = std::to_string(options.sequences);
  constexpr std::string_view kReplay = "(replay: --seed ";
  if (const std::size_t at = breach.rfind(kReplay); at != std::string::npos) {
    const std::size_t start = at + kReplay.size();
    // For "(replay: --seed 42 --length 9)" the seed read is "42", ending at the next space.
    seed = breach.substr(start, breach.find(' ', start) - start);
    sequences = "1";
  }
  return "{\"check\": " + jsonString(check) + ", \"verdict\": " + jsonString(verdict) +
         ", \"breach\": " + (breached ? jsonString(breach) : "null") + ", \"seed\": " + seed +
         ", \"replay\": " +
         jsonString("--seed " + seed + " --sequences " + sequences + " --length " +
                    std::to_string(options.length) + " --only " + check) +
         "}";
}

} // namespace tarvex::validate
