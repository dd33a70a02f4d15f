// A picture of a flight as a self-contained SVG: the path seen from above with the target and
// every key marked where it acted, and beside it the distance to the target over the frames.
// Frames are taken one at a time and memory stays bounded: past kMostPathBuckets frames the
// paths are thinned to the nearest and farthest frame of each stretch of frames, and keys past
// kMostKeyMarkers are counted but not marked. Frames whose position or distance is not a number
// or beyond kMostPlottedMagnitude are left out of both panels and counted in the legend; no
// attribute is ever infinite or not a number.
#pragma once

#include "host/flight/flight.h"
#include "host/flight/flight_extent.h"

#include <string>
#include <vector>

namespace tarvex::host {

inline constexpr std::size_t kMostPathBuckets = 2048;
inline constexpr std::size_t kMostKeyMarkers = 2000;
inline constexpr double kMostPlottedMagnitude = 1e150;

class FlightPicture {
public:
  // Frames come in order, numbered from 0.
  void add(const FrameRecord &frame);
  std::string svg(const std::string &title) const;

  // A point of the thinned path.
  struct Sample {
    int frame;
    double x, y, distance;
    bool swing; // a taken Left or Right acted on this frame
  };
  struct KeyMark {
    Sample at;
    uint32_t key;
    bool taken;
    std::optional<std::string> status;
  };

private:
  // The nearest and farthest frame to the target among `framesPerBucket` frames in a row.
  struct Bucket {
    Sample nearest, farthest;
  };
  void halveBuckets();

  FlightExtent ground_;
  Extent distances_;
  Vec3 lastTarget_{};
  int frames_ = 0;
  int framesPerBucket_ = 1;
  std::vector<Bucket> buckets_;
  std::vector<KeyMark> keyMarks_;
  uint64_t keys_ = 0;
  int framesLeftOut_ = 0;
};

} // namespace tarvex::host
