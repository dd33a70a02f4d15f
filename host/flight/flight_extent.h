// The ground a flight covers, seen from above: every camera position and target it met.
#pragma once

#include "host/flight/flight.h"
#include "host/flight/plot_scale.h"

namespace tarvex::host {

struct FlightExtent {
  Extent x;
  Extent y;

  void include(const FrameRecord &frame) {
    x.include(frame.camera.x);
    x.include(frame.target.x);
    y.include(frame.camera.y);
    y.include(frame.target.y);
  }
};

} // namespace tarvex::host
