// A picture of a flight as a self-contained SVG: the path seen from above with the target and
// every key marked where it acted, and beside it the distance to the target over the frames.
#pragma once

#include "host/flight/flight.h"

#include <string>
#include <vector>

namespace tarvex::host {

std::string flightSvg(const std::vector<FrameRecord> &frames, const std::string &title);

} // namespace tarvex::host
