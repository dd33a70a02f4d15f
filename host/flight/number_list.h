// Comma-separated lists of numbers from the command line: "100,-20.5,0".
#pragma once

#include <stdexcept>
#include <string_view>
#include <vector>

namespace tarvex::host {

class NumberListError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// Finite decimal numbers separated by commas, blanks around them allowed; the message of a
// failure names the offending item or the count expected.
std::vector<double> parseNumberList(std::string_view text, std::size_t fewest, std::size_t most);

} // namespace tarvex::host
