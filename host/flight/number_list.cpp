/*
 * Parses comma-separated finite numbers. Each item is trimmed of blanks and tabs, loses a leading
 * '+', and must be read whole by from_chars. Any failure throws NumberListError naming the item,
 * and the count is checked against its bounds only after every item has parsed.
 */
#include "host/flight/number_list.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tarvex::host {
namespace {

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    // An all-blank item becomes empty, which parseNumber rejects.
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

double parseNumber(std::string_view item) {
  const std::string_view digits = trimmed(item);
  // from_chars takes no leading plus sign.
  const std::string_view withoutPlus =
      !digits.empty() && digits.front() == '+' ? digits.substr(1) : digits;
  double value = 0.0;
  const auto [end, failure] =
      std::from_chars(withoutPlus.data(), withoutPlus.data() + withoutPlus.size(), value);
  // Rejects empty items, leftovers such as "1x", out-of-range values such as "1e999", and "inf" or
  // "nan", which parse but are not finite.
  if (digits.empty() || failure != std::errc() || end != withoutPlus.data() + withoutPlus.size() ||
      !std::isfinite(value)) {
    throw NumberListError("'" + std::string(digits) + "' is not a finite number");
  }
  return value;
}

std::string expected(std::size_t fewest, std::size_t most) {
  return fewest == most ? std::to_string(fewest)
                        : std::to_string(fewest) + " or " + std::to_string(most);
}

} // namespace

std::vector<double> parseNumberList(std::string_view text, std::size_t fewest, std::size_t most) {
  std::vector<double> numbers;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // When no comma is found, the length npos-start takes the rest of the text. An empty item such
    // as the middle of "1,,2" throws.
    numbers.push_back(parseNumber(text.substr(start, comma - start)));
    if (comma == std::string_view::npos) {
      break;
    }
    start = comma + 1;
  }
  // Checked after parsing, so a bad item is reported before a wrong count.
  if (numbers.size() < fewest || numbers.size() > most) {
    throw NumberListError("expected " + expected(fewest, most) + " comma-separated numbers, got " +
                          std::to_string(numbers.size()));
  }
  return numbers;
}

} // namespace tarvex::host
