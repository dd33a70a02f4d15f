// A short flight through the plug-in against the stand-in host, with a geometry of exact
// operations only, recorded bit for bit: what it holds depends on the plug-in's arithmetic alone,
// not on the maths library, the compiler or the machine.
#pragma once

#include "tarvex/tarvex_abi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvex::test {

struct RecordedCall {
  HostServiceIndex entry;
  std::vector<uint64_t> args;   // bit patterns of the numeric arguments
  std::vector<uint64_t> result; // bit patterns of the numeric result
  std::string text;
  bool operator==(const RecordedCall &) const = default;
};

struct FlightRecord {
  std::string label;
  std::vector<int32_t> keyAnswers;
  std::vector<Vec3> positions; // one per frame
  std::vector<RecordedCall> calls;
};

// Create, label, one frame, then Up, Left twice, Right, Down, End and Up three times with a frame
// after each key, then destroy.
FlightRecord flyScriptedFlight();

// Index of the first host call that differs in any bit, or -1 when none does.
std::ptrdiff_t firstDifferingCall(const FlightRecord &a, const FlightRecord &b);

std::vector<uint64_t> positionBits(const FlightRecord &flight);

} // namespace tarvex::test
