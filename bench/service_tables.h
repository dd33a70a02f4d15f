// Host service tables for the benchmarks: trivial services that leave the plug-in's own cost
// alone, or the same with the stand-in host's geometry. Neither keeps a call log.
#pragma once

#include "tarvex/tarvex_abi.h"

#include <cstdint>

namespace tarvex::bench {

enum class HostKind { NoOp, StandInGeometry };

const char *hostName(HostKind host);

// Filled once, valid for the whole run.
const HostServices &serviceTable(HostKind host);

// The distance the trivial HostPointToPolar always answers.
inline constexpr double kNoOpDistance = 1000.0;

// Blocks handed out by HostAlloc of either table since the start.
std::uint64_t hostAllocations();

} // namespace tarvex::bench
