// Frames as text: the lines `tarvex-host run` prints and the CSV trace.
#pragma once

#include "host/flight/flight.h"

#include <string>
#include <vector>

namespace tarvex::host {

std::string frameTableHeader();
// Frame, key and whether it was taken, camera x y z, the status text in quotes, the two angles.
std::string frameTableLine(const FrameRecord &frame);

// A header row, then one row per frame; numbers round-trip exactly.
std::string traceCsv(const std::vector<FrameRecord> &frames);

} // namespace tarvex::host
