// Key scripts for headless flights: "up up*3 left right #13 end" becomes a list of key codes.
#pragma once

#include "tarvex/tarvex_abi.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex::host {

// The codes a script names: the five camera keys and Page Up, a key outside them.
enum HostKey : uint32_t {
  HostKeyUp = KeyUp,
  HostKeyOther = KeyPageUp,
  HostKeyLeft = KeyLeft,
  HostKeyRight = KeyRight,
  HostKeyEnd = KeyEnd,
  HostKeyDown = KeyDown
};

// The built-in demo: swings to the right with a growing swing angle and back to the left, the
// approach, the step past the target that turns Up into back steps, a key outside the five that
// undoes that, back steps with Down, and End.
inline constexpr char kDemoKeyScript[] = "right*4 left*2 up*10 up other up down*2 end";

// The message names the offending word and its position in the script, counted from 1.
class KeyScriptError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// One word of a script: a key and how many times it is sent in a row.
struct KeyRun {
  uint32_t code;
  uint32_t count;
  bool operator==(const KeyRun &) const = default;
};

// Words separated by blanks or commas: up down left right end other, #CODE for any code, each
// optionally followed by *N to repeat it N times (N up to 1000). Names are case-insensitive.
std::vector<KeyRun> parseKeyScript(std::string_view script);

// How many keys the script sends.
uint64_t keyCount(const std::vector<KeyRun> &script);

// "up", "down", "left", "right", "end", "other", or "#CODE" for any other code.
std::string keyName(uint32_t code);

} // namespace tarvex::host
