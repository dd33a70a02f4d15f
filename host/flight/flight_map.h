// A top-down map of a flight in text cells, scaled to fit: the trail, the target, the camera
// and the direction it looks in. A cell is taken to be twice as tall as it is wide.
#pragma once

#include "host/flight/flight.h"

#include <string>
#include <vector>

namespace tarvex::host {

inline constexpr char kMapTrail = '.';
inline constexpr char kMapVisited = 'o';
inline constexpr char kMapTarget = '+';
inline constexpr char kMapCamera = '@';

struct FlightMap {
  std::vector<std::string> rows; // top row first; +y points up, +x right
  double unitsPerColumn = 0.0;   // a row spans twice as many
};

FlightMap drawFlightMap(const std::vector<FrameRecord> &frames, int columns, int rows);

} // namespace tarvex::host
