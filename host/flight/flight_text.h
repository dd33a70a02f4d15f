// Frames as text: the lines `tarvex-host run` prints and the CSV trace.
#pragma once

#include "host/flight/flight.h"

#include <string>
#include <vector>

namespace tarvex::host {

std::string frameTableHeader();
// Frame, key and whether it was taken, camera x y z, the status text in quotes, the two angles.
std::string frameTableLine(const FrameRecord &frame);

// The CSV trace: a header row, then one row per frame, each ending in a newline; numbers
// round-trip exactly.
std::string traceCsvHeader();
std::string traceCsvRow(const FrameRecord &frame);

} // namespace tarvex::host
