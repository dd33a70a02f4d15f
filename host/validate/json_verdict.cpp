#include "host/validate/json_verdict.h"

#include <cstdio>
#include <string_view>

namespace tarvex::validate {
namespace {

std::string quoted(const std::string &text) {
  std::string json = "\"";
  for (const char letter : text) {
    const auto code = static_cast<unsigned char>(letter);
    if (letter == '"' || letter == '\\') {
      json += '\\';
      json += letter;
    } else if (code < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", code);
      json += escaped;
    } else {
      json += letter;
    }
  }
  return json + "\"";
}

} // namespace

std::string jsonVerdict(const std::string &check, const std::string &verdictLine,
                        const CheckOptions &options) {
  const std::size_t space = verdictLine.find(' ');
  const std::string verdict = verdictLine.substr(0, space);
  const std::size_t colon = verdictLine.find(": ", space);
  const bool breached = verdict != "PASSED" && colon != std::string::npos;
  const std::string breach = breached ? verdictLine.substr(colon + 2) : "";

  // A failed random sequence names its own seed; it replays alone.
  std::string seed = std::to_string(options.seed);
  std::string sequences = std::to_string(options.sequences);
  constexpr std::string_view kReplay = "(replay: --seed ";
  if (const std::size_t at = breach.rfind(kReplay); at != std::string::npos) {
    const std::size_t start = at + kReplay.size();
    seed = breach.substr(start, breach.find(' ', start) - start);
    sequences = "1";
  }
  return "{\"check\": " + quoted(check) + ", \"verdict\": " + quoted(verdict) +
         ", \"breach\": " + (breached ? quoted(breach) : "null") + ", \"seed\": " + seed +
         ", \"replay\": " +
         quoted("--seed " + seed + " --sequences " + sequences + " --length " +
                std::to_string(options.length) + " --only " + check) +
         "}";
}

} // namespace tarvex::validate
