/*
 * Builds CLI11 validators whose failure messages state the accepted range. Each one checks the
 * option's text before CLI11 converts it; a non-empty string is the rejection reason.
 * wholeNumberIn also rewrites the text.
 */
#include "host/cli/option_checks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tarvex::host::cli {

CLI::Validator wholeNumberIn(uint64_t fewest, uint64_t most) {
  const std::string range = std::to_string(fewest) + " to " + std::to_string(most);
  return CLI::Validator(
      [fewest, most, range](std::string &text) -> std::string {
        // The digit check rejects signs, blanks and prefixes before parsing; from_chars then
        // catches values past the uint64_t range.
        const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
          return c >= '0' && c <= '9';
        });
        uint64_t value = 0;
        const char *end = text.data() + text.size();
        const auto [stop, failure] = std::from_chars(text.data(), end, value);
        if (!digits || failure != std::errc() || stop != end || value < fewest || value > most) {
          return "expected a whole number from " + range + ", got '" + text + "'";
        }
        // Rewrites the text without leading zeros, so "007" becomes "7".
        text = std::to_string(value);
        return {};
      },
      range);
}

CLI::Validator numberWithin(double limit) {
  char bound[32];
  std::snprintf(bound, sizeof(bound), "%.15g", limit);
  const std::string range = "-" + std::string(bound) + " to " + bound;
  return CLI::Validator(
      [limit, range](std::string &text) -> std::string {
        // A leading '+' is stripped because from_chars rejects it; the message still quotes the
        // text as given.
        const std::string_view number =
            !text.empty() && text.front() == '+' ? std::string_view(text).substr(1) : text;
        double value = 0.0;
        const char *end = number.data() + number.size();
        const auto [stop, failure] = std::from_chars(number.data(), end, value);
        // from_chars accepts "inf" and "nan", so they are rejected here through isfinite.
        if (number.empty() || failure != std::errc() || stop != end || !std::isfinite(value) ||
            std::fabs(value) > limit) {
          return "expected a number from " + range + ", got '" + text + "'";
        }
        return {};
      },
      range);
}

// Only std::invalid_argument becomes a message; any other exception from `parse` propagates.
CLI::Validator acceptedBy(std::function<void(const std::string &)> parse) {
  return CLI::Validator(
      [parse](std::string &text) -> std::string {
        try {
          parse(text);
          return {};
        } catch (const std::invalid_argument &error) {
          return error.what();
        }
      },
      "");
}

} // namespace tarvex::host::cli
