// The screen of an interactive flight: a map scaled to fit on the left, the plug-in's reports
// and the last keys on the right.
#pragma once

#include "host/flight/flight.h"

#include <string>
#include <vector>

namespace tarvex::host::cli {

// Whether the terminal holds the map and the panel; while it does not, the screen asks for a
// larger one and no key reaches the plug-in.
bool flyScreenFits();

// Draws the whole screen for the flight so far (at least one frame); `note` is a one-line
// remark at the bottom.
void drawFlyScreen(const std::string &label, const std::vector<FrameRecord> &frames,
                   const std::string &pluginName, const std::string &note);

} // namespace tarvex::host::cli
