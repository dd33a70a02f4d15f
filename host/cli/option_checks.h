// CLI11 checks whose messages tell the user the accepted range in their terms; CLI11 puts the
// option's name in front.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace tarvex::host::cli {

// Decimal digits only (no sign, hex, octal or exponent) from `fewest` to `most`; the text is
// handed on without leading zeros, so CLI11 cannot read it as octal.
CLI::Validator wholeNumberIn(uint64_t fewest, uint64_t most);

// A finite decimal number from -limit to limit.
CLI::Validator numberWithin(double limit);

// Accepts what `parse` accepts; its std::invalid_argument message is the reason otherwise.
CLI::Validator acceptedBy(std::function<void(const std::string &)> parse);

} // namespace tarvex::host::cli
