// libFuzzer target for the command line's parsers: key scripts and the whole-number and number
// checks. The first byte picks the parser; whatever they accept must read back the same.
#include "host/cli/option_checks.h"
#include "host/flight/key_script.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tarvex::host;

// Names the rule an input broke and aborts, so libFuzzer keeps that input as a crash.
[[noreturn]] void broken(const char *rule) {
  std::fprintf(stderr, "parser rule broken: %s\n", rule);
  std::abort();
}

// Expands each run into one code per press: a run of count 3 with code 72 gives 72, 72, 72. Two
// scripts that group the same presses differently therefore compare equal.
std::vector<uint32_t> keysOf(const std::vector<KeyRun> &runs) {
  std::vector<uint32_t> codes;
  for (const KeyRun &run : runs) {
    codes.insert(codes.end(), run.count, run.code);
  }
  return codes;
}

// A script that parseKeyScript rejects is no finding. An accepted one must hold at least one key,
// and its keys' names, joined by spaces, must parse back into the same codes in the same order. A
// KeyScriptError from that second parse is not caught here.
void keyScript(const std::string &text) {
  std::vector<uint32_t> codes;
  try {
    codes = keysOf(parseKeyScript(text));
  } catch (const KeyScriptError &) {
    return;
  }
  if (codes.empty()) {
    broken("an accepted script holds keys");
  }
  std::string named;
  for (const uint32_t code : codes) {
    named += keyName(code) + " ";
  }
  if (keysOf(parseKeyScript(named)) != codes) {
    broken("the names of a script's keys read back as the same keys");
  }
}

// A non-empty message from the checker means the text was refused. Accepted text must be exactly
// the decimal digits of a value from 1 to 4294967295: "007" and "+5" fail the to_string
// comparison, and "5x" fails the end check.
void wholeNumber(std::string text) {
  constexpr uint64_t kFewest = 1;
  constexpr uint64_t kMost = 4294967295u;
  if (!cli::wholeNumberIn(kFewest, kMost)(text).empty()) {
    return;
  }
  uint64_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc() || end != text.data() + text.size() || value < kFewest ||
      value > kMost || text != std::to_string(value)) {
    broken("an accepted whole number is handed on as plain decimal digits, in range");
  }
}

// strtod reads the accepted text back. A result that is infinite, not a number, or above 1e9 in
// size breaks the rule.
void number(std::string text) {
  constexpr double kLimit = 1e9;
  if (!cli::numberWithin(kLimit)(text).empty()) {
    return;
  }
  const double value = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(value) || std::fabs(value) > kLimit) {
    broken("an accepted number is finite and within the limit");
  }
}

} // namespace

// The first byte only picks the parser, by its value modulo 3, and the rest is the text. For
// example, the bytes 0x04 '1' '2' give 4 % 3 = 1, which runs the whole-number check on "12". An
// empty input carries no choice and is skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
  switch (data[0] % 3) {
  case 0:
    keyScript(text);
    break;
  case 1:
    wholeNumber(text);
    break;
  default:
    number(text);
    break;
  }
  return 0;
}
