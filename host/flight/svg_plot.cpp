/*
 * Gathers a flight frame by frame into thinned buckets, key marks and value ranges, then renders
 * them as one SVG text. add turns each frame into a Sample with out-of-range values made NaN,
 * widens the ground and distance extents, and folds the sample into the bucket for its frame
 * number. When buckets would pass kMostPathBuckets it halves them first, and it keeps only the
 * first kMostKeyMarkers keys. svg unrolls each bucket into one or two samples in frame order and
 * hands them to mapDrawing and distanceDrawing, which build their own pairs of scales; legend
 * closes the 1000 by 580 picture.
 */
#include "host/flight/svg_plot.h"

#include "host/escape/escape.h"
#include "host/flight/key_script.h"
#include "host/flight/plot_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace tarvex::host {
namespace {

constexpr double kWidth = 1000;
constexpr double kHeight = 580;
// The map takes 420 by 420 units (80 to 500 across, 70 to 490 down). mapPanel relies on this
// square to keep the picture's true shape.
constexpr Range kMapLeftRight{80, 500};
constexpr Range kDistanceLeftRight{610, 970};
constexpr Range kPlotTopBottom{70, 490};
constexpr int kMostTicks = 7;
constexpr double kReferenceDistance = 100.0;
constexpr const char *kPathColour = "#475569";
constexpr const char *kTargetColour = "#dc2626";
constexpr const char *kReferenceStyle = "stroke=\"#dc2626\" stroke-dasharray=\"5 4\"";

struct KeyStyle {
  uint32_t code;
  const char *colour;
};

// This order is the legend's order. HostKeyOther and any code not listed share the same grey.
constexpr KeyStyle kKeyStyles[] = {{HostKeyUp, "#16a34a"},   {HostKeyDown, "#ea580c"},
                                   {HostKeyLeft, "#2563eb"}, {HostKeyRight, "#9333ea"},
                                   {HostKeyEnd, "#111827"},  {HostKeyOther, "#a3a3a3"}};
constexpr const char *kAnyOtherKeyColour = "#a3a3a3";

const char *keyColour(uint32_t code) {
  const auto *found = std::find_if(std::begin(kKeyStyles), std::end(kKeyStyles),
                                   [code](const KeyStyle &style) { return style.code == code; });
  return found != std::end(kKeyStyles) ? found->colour : kAnyOtherKeyColour;
}

// One decimal by default, so coordinates are written to a tenth of a unit.
std::string number(double value, int decimals = 1) {
  char text[48];
  std::snprintf(text, sizeof(text), "%.*f", decimals, value);
  return text;
}

// Tick values of any size: fixed decimals where they read well, else four significant digits.
std::string tickLabel(double value, int decimals) {
  char text[48];
  // Below 1e9, the decimals that tell the ticks apart are used. At or above it, %.4g switches to
  // exponent form so the label stays short.
  if (std::fabs(value) < 1e9) {
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
  } else {
    std::snprintf(text, sizeof(text), "%.4g", value);
  }
  return text;
}

// Only content is escaped; extra goes into the tag as given, so callers pass fixed attribute text.
std::string text(double x, double y, const std::string &content, const std::string &extra = "") {
  return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\"" + extra + ">" +
         escape::xmlText(content) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const std::string &style) {
  return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) +
         "\" y2=\"" + number(y2) + "\" " + style + "/>\n";
}

struct Panel {
  LinearScale x;
  LinearScale y;
};

// Frame, grid, tick labels and axis titles of one panel.
std::string axes(const Panel &panel, const Range &leftRight, const std::string &xTitle,
                 const std::string &yTitle) {
  const double left = leftRight.low, right = leftRight.high;
  const double top = kPlotTopBottom.low, bottom = kPlotTopBottom.high;
  std::string svg = "<g class=\"axes\">\n";
  // Vertical grid lines get labels 18 units under the frame, and horizontal ones get labels
  // right-aligned 6 units left of it. The frame is drawn after the grid so it lies on top.
  const int xDecimals = panel.x.tickDecimals(kMostTicks);
  for (const double tick : panel.x.ticks(kMostTicks)) {
    const double at = panel.x(tick);
    svg += line(at, top, at, bottom, "stroke=\"#e5e7eb\"");
    svg += text(at, bottom + 18, tickLabel(tick, xDecimals), " text-anchor=\"middle\"");
  }
  const int yDecimals = panel.y.tickDecimals(kMostTicks);
  for (const double tick : panel.y.ticks(kMostTicks)) {
    const double at = panel.y(tick);
    svg += line(left, at, right, at, "stroke=\"#e5e7eb\"");
    svg += text(left - 6, at + 4, tickLabel(tick, yDecimals), " text-anchor=\"end\"");
  }
  svg += "<rect x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" +
         number(right - left) + "\" height=\"" + number(bottom - top) +
         "\" fill=\"none\" stroke=\"#374151\"/>\n";
  svg += text((left + right) / 2, bottom + 40, xTitle, " text-anchor=\"middle\" font-size=\"13\"");
  // The y title is rotated -90 degrees about its own anchor, 52 units left of the panel, so it
  // reads from bottom to top.
  const double yTitleX = left - 52, yTitleY = (top + bottom) / 2;
  svg += text(yTitleX, yTitleY, yTitle,
              " text-anchor=\"middle\" font-size=\"13\" transform=\"rotate(-90 " + number(yTitleX) +
                  " " + number(yTitleY) + ")\"");
  return svg + "</g>\n";
}

using Point = std::pair<double, double>;
using Sample = FlightPicture::Sample;
using KeyMark = FlightPicture::KeyMark;

bool isFinite(const Point &point) {
  return std::isfinite(point.first) && std::isfinite(point.second);
}

std::string polyline(const std::vector<Point> &points, const char *id) {
  std::string svg = "<polyline id=\"" + std::string(id) + "\" fill=\"none\" stroke=\"" +
                    kPathColour + "\" stroke-width=\"1.5\" points=\"";
  for (const Point &point : points) {
    // Non-finite points are skipped, so the line runs straight across a gap.
    if (isFinite(point)) {
      svg += number(point.first) + "," + number(point.second) + " ";
    }
  }
  return svg + "\"/>\n";
}

// The camera's path: straight steps, and arcs about the target for swings drawn frame by frame.
std::string flightPath(const std::vector<Sample> &samples, const std::vector<Point> &points,
                       const Point &target) {
  std::string data;
  bool drawing = false;
  for (std::size_t index = 0; index < samples.size(); ++index) {
    const auto &[x, y] = points[index];
    // A left-out frame ends the subpath, and the next finite point starts a new one with M, so no
    // line bridges the gap.
    if (!isFinite(points[index])) {
      drawing = false;
      continue;
    }
    const std::string to = number(x) + " " + number(y) + " ";
    if (!drawing) {
      data += "M " + to;
    } else if (samples[index].swing && samples[index - 1].frame + 1 == samples[index].frame) {
      const auto &[fromX, fromY] = points[index - 1];
      // The radius is the mean of both ends' distances from the target, in picture units.
      const double radius = (std::hypot(fromX - target.first, fromY - target.second) +
                             std::hypot(x - target.first, y - target.second)) /
                            2;
      // The sign of the cross product of the two vectors from the target tells which way the step
      // turns about it, and picks the sweep flag. The large-arc flag stays 0, so the arc takes the
      // shorter way round.
      const double turn = (fromX - target.first) * (y - target.second) -
                          (fromY - target.second) * (x - target.first);
      data +=
          "A " + number(radius) + " " + number(radius) + " 0 0 " + (turn > 0 ? "1 " : "0 ") + to;
    } else {
      data += "L " + to;
    }
    drawing = true;
  }
  std::string svg = "<path id=\"path\" fill=\"none\" stroke=\"";
  svg += kPathColour;
  svg += "\" stroke-width=\"1.5\" d=\"" + data + "\"/>\n";
  return svg;
}

std::string keyMarker(const KeyMark &mark, const Point &at, double radius) {
  const char *colour = keyColour(mark.key);
  // A taken key is a filled circle; one not taken is white with the key's colour as its rim. The
  // title carries the hover text: frame, key, whether taken, and status.
  const std::string fill = mark.taken ? colour : "white";
  std::string tip = "frame " + std::to_string(mark.at.frame) + ": " + keyName(mark.key) +
                    (mark.taken ? ", taken" : ", not taken");
  if (mark.status) {
    tip += "; " + *mark.status;
  }
  return "<circle class=\"key\" cx=\"" + number(at.first) + "\" cy=\"" + number(at.second) +
         "\" r=\"" + number(radius) + "\" fill=\"" + fill + "\" stroke=\"" + colour +
         "\" stroke-width=\"1.5\"><title>" + escape::xmlText(tip) + "</title></circle>\n";
}

// Every key where it acted. Keys at the same place become rings around each other, the earliest
// outermost and drawn first, so none hides another.
template <typename Place>
std::string keyMarkers(const std::vector<KeyMark> &marks, const Place &place) {
  constexpr double kRadius = 4.5, kRingStep = 3.0, kSamePlace = 2.0;
  struct Placed {
    const KeyMark *mark;
    Point at;
    int ring;
  };
  std::vector<Placed> placed;
  std::map<std::pair<long, long>, int> taken;
  for (const KeyMark &mark : marks) {
    const Point at = place(mark.at);
    if (isFinite(at)) {
      // Marks share a place when both coordinates round to the same 2-unit cell, so two close
      // marks on either side of a cell edge count as different places.
      const std::pair<long, long> spot{std::lround(at.first / kSamePlace),
                                       std::lround(at.second / kSamePlace)};
      // taken counts marks per cell, so each mark's ring starts as its order of arrival in that
      // cell.
      placed.push_back({&mark, at, taken[spot]++});
    }
  }
  for (Placed &each : placed) {
    const std::pair<long, long> spot{std::lround(each.at.first / kSamePlace),
                                     std::lround(each.at.second / kSamePlace)};
    // Example: three marks in one cell arrive with rings 0, 1 and 2. The count of 3 turns them
    // into 2, 1 and 0, giving radii 10.5, 7.5 and 4.5.
    each.ring = taken[spot] - 1 - each.ring; // the earliest gets the outermost ring
  }
  // The largest rings come first so smaller ones are drawn over them; the sort is stable, so marks
  // on the same ring stay in arrival order.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed &a, const Placed &b) { return a.ring > b.ring; });
  std::string svg;
  for (const Placed &each : placed) {
    svg += keyMarker(*each.mark, each.at, kRadius + kRingStep * each.ring);
  }
  return svg;
}

Panel mapPanel(const FlightExtent &ground) {
  // Each axis gets a 6% margin on each side and at least 1 unit of span. Both then take the larger
  // span about their own middles.
  Range x = ground.x.around(0.06, 1.0);
  Range y = ground.y.around(0.06, 1.0);
  // One scale for both axes, so the picture keeps its true shape.
  const double span = std::max(x.high - x.low, y.high - y.low);
  const double xMiddle = (x.low + x.high) / 2, yMiddle = (y.low + y.high) / 2;
  x = {xMiddle - span / 2, xMiddle + span / 2};
  y = {yMiddle - span / 2, yMiddle + span / 2};
  // The y range runs from the picture's bottom to its top, so larger y is drawn higher.
  return {LinearScale(x, kMapLeftRight), LinearScale(y, {kPlotTopBottom.high, kPlotTopBottom.low})};
}

std::string mapDrawing(const FlightExtent &ground, const std::vector<Sample> &samples,
                       const std::vector<KeyMark> &marks, const Vec3 &lastTarget) {
  const Panel panel = mapPanel(ground);
  std::string svg = axes(panel, kMapLeftRight, "x (host units)", "y (host units)");
  svg += text(kMapLeftRight.low, kPlotTopBottom.low - 10, "Path seen from above",
              " font-size=\"14\" font-weight=\"bold\"");
  const auto place = [&panel](const Sample &sample) {
    return Point{panel.x(sample.x), panel.y(sample.y)};
  };
  std::vector<Point> points;
  for (const Sample &sample : samples) {
    points.push_back(place(sample));
  }
  // The target is drawn where the last frame put it, even if earlier frames had it elsewhere.
  const double tx = panel.x(lastTarget.x), ty = panel.y(lastTarget.y);
  if (!samples.empty()) {
    svg += flightPath(samples, points, {tx, ty});
  }
  if (!samples.empty() && isFinite({tx, ty})) {
    svg += "<g id=\"target\" stroke=\"" + std::string(kTargetColour) + "\" stroke-width=\"2\">\n";
    svg += "<circle cx=\"" + number(tx) + "\" cy=\"" + number(ty) + "\" r=\"7\" fill=\"none\"/>\n";
    svg += line(tx - 11, ty, tx + 11, ty, "") + line(tx, ty - 11, tx, ty + 11, "");
    svg += "</g>\n";
    svg += text(tx + 10, ty - 10, "target", " fill=\"" + std::string(kTargetColour) + "\"");
  }
  if (!samples.empty() && isFinite(points.front())) {
    const auto &[sx, sy] = points.front();
    svg += "<rect id=\"start\" x=\"" + number(sx - 5) + "\" y=\"" + number(sy - 5) +
           "\" width=\"10\" height=\"10\" fill=\"" + kPathColour + "\"/>\n";
    svg += text(sx + 9, sy + 16, "start", " fill=\"" + std::string(kPathColour) + "\"");
  }
  return svg + keyMarkers(marks, place);
}

std::string distanceDrawing(const Extent &distances, int lastFrame,
                            const std::vector<Sample> &samples, const std::vector<KeyMark> &marks) {
  Extent fromZero = distances;
  // Including 0 makes the distance axis start at zero.
  fromZero.include(0.0);
  const Range distanceRange = fromZero.around(0.0, 1.0);
  // Frames run from 0 to the last frame, or to 1 if that is larger, so the domain never has zero
  // width; smallest step 1 keeps frame ticks whole. The distance top gets 5% headroom: with all
  // distances 0, the range is [-0.5, 0.5] and the top is 0.525.
  const Panel panel{
      LinearScale({0.0, std::max(1.0, double(lastFrame))}, kDistanceLeftRight, 1.0),
      LinearScale({0.0, distanceRange.high * 1.05}, {kPlotTopBottom.high, kPlotTopBottom.low})};
  std::string svg = axes(panel, kDistanceLeftRight, "frame", "distance to target (host units)");
  svg += text(kDistanceLeftRight.low, kPlotTopBottom.low - 10, "Distance to the target",
              " font-size=\"14\" font-weight=\"bold\"");
  // The dashed line at 100 units is drawn only when 100 lies below the top of the distance axis.
  if (kReferenceDistance < panel.y.domain().high) {
    const double at = panel.y(kReferenceDistance);
    svg += line(kDistanceLeftRight.low, at, kDistanceLeftRight.high, at, kReferenceStyle);
    svg += text(kDistanceLeftRight.high - 4, at - 5, "100",
                " text-anchor=\"end\" fill=\"" + std::string(kTargetColour) + "\"");
  }
  const auto place = [&panel](const Sample &sample) {
    return Point{panel.x(sample.frame), panel.y(sample.distance)};
  };
  std::vector<Point> points;
  for (const Sample &sample : samples) {
    points.push_back(place(sample));
  }
  // The distance line uses polyline, so left-out frames are skipped rather than splitting it.
  return svg + polyline(points, "distance") + keyMarkers(marks, place);
}

std::string legend(int framesLeftOut) {
  std::string svg = "<g id=\"legend\">\n";
  if (framesLeftOut > 0) {
    char limit[16];
    std::snprintf(limit, sizeof(limit), "%g", kMostPlottedMagnitude);
    svg += text(kMapLeftRight.low, kHeight - 4,
                std::to_string(framesLeftOut) +
                    " frame(s) left out: a position or distance not a number or beyond " + limit,
                " id=\"left-out\"");
  }
  double x = kMapLeftRight.low;
  const double y = kHeight - 22;
  // Each key's sample sits 70 units right of the one before. The hollow not-taken sample and the
  // dashed reference line follow them.
  for (const KeyStyle &style : kKeyStyles) {
    svg += "<circle cx=\"" + number(x) + "\" cy=\"" + number(y - 4) + "\" r=\"4.5\" fill=\"" +
           style.colour + "\"/>\n";
    svg += text(x + 9, y, keyName(style.code));
    x += 70;
  }
  svg += "<circle cx=\"" + number(x) + "\" cy=\"" + number(y - 4) +
         "\" r=\"4.5\" fill=\"white\" stroke=\"#111827\" stroke-width=\"1.5\"/>\n";
  svg += text(x + 9, y, "key not taken");
  x += 120;
  svg += line(x - 8, y - 4, x + 16, y - 4, kReferenceStyle);
  svg += text(x + 22, y, "100 units from the target");
  return svg + "</g>\n";
}

} // namespace

namespace {

// The value where a picture can hold it, else NaN, which every drawing leaves out.
double plotted(double value) {
  // NaN is what isFinite and Extent::include leave out, so such a frame is counted in
  // framesLeftOut_ and drawn nowhere.
  return std::fabs(value) <= kMostPlottedMagnitude ? value : std::nan("");
}

bool isSwing(const FrameRecord &frame) {
  // Only a taken Left or Right counts; a key that was not taken draws a straight step.
  return frame.key && frame.taken && (*frame.key == HostKeyLeft || *frame.key == HostKeyRight);
}

// The sample nearer to (or farther from) the target; a sample that is no number loses.
Sample chosen(const Sample &a, const Sample &b, bool nearer) {
  // If both distances are NaN, b is returned. With equal distances, a wins.
  if (!std::isfinite(a.distance) || !std::isfinite(b.distance)) {
    return std::isfinite(a.distance) ? a : b;
  }
  return (nearer ? a.distance <= b.distance : a.distance >= b.distance) ? a : b;
}

} // namespace

void FlightPicture::add(const FrameRecord &frame) {
  const Sample sample{frame.frame, plotted(frame.camera.x), plotted(frame.camera.y),
                      plotted(frame.distance()), isSwing(frame)};
  // A frame counts as left out if any of x, y or distance was made NaN, yet its finite values
  // still widen the extents.
  if (std::isnan(sample.x) || std::isnan(sample.y) || std::isnan(sample.distance)) {
    ++framesLeftOut_;
  }
  // The target is overwritten every frame, but every position it takes widens the map's extent.
  lastTarget_ = {plotted(frame.target.x), plotted(frame.target.y), plotted(frame.target.z)};
  ground_.x.include(sample.x);
  ground_.x.include(lastTarget_.x);
  ground_.y.include(sample.y);
  ground_.y.include(lastTarget_.y);
  distances_.include(sample.distance);
  frames_ = frame.frame + 1;
  // The bucket index is frame / framesPerBucket_. Example: with one frame per bucket, frame 2048
  // gives index 2048, so the 2048 buckets merge in pairs into 1024 buckets of two frames. The
  // index becomes 1024, equal to the size, so a new bucket is pushed.
  if (static_cast<std::size_t>(frame.frame / framesPerBucket_) >= kMostPathBuckets) {
    halveBuckets();
  }
  // Since frames arrive in order, an index inside the list can only be the last bucket. It keeps
  // the nearer and the farther of its old pair and the new sample.
  if (static_cast<std::size_t>(frame.frame / framesPerBucket_) < buckets_.size()) {
    Bucket &last = buckets_.back();
    last = {chosen(last.nearest, sample, true), chosen(last.farthest, sample, false)};
  } else {
    buckets_.push_back({sample, sample});
  }
  if (frame.key) {
    ++keys_;
    // Every key is counted in keys_, but only the first kMostKeyMarkers are stored.
    if (keyMarks_.size() < kMostKeyMarkers) {
      keyMarks_.push_back({sample, *frame.key, frame.taken, frame.status});
    }
  }
}

void FlightPicture::halveBuckets() {
  std::vector<Bucket> halved;
  // With an odd count, the last bucket is kept on its own.
  for (std::size_t index = 0; index < buckets_.size(); index += 2) {
    Bucket merged = buckets_[index];
    if (index + 1 < buckets_.size()) {
      const Bucket &next = buckets_[index + 1];
      merged = {chosen(merged.nearest, next.nearest, true),
                chosen(merged.farthest, next.farthest, false)};
    }
    halved.push_back(merged);
  }
  buckets_ = std::move(halved);
  framesPerBucket_ *= 2;
}

std::string FlightPicture::svg(const std::string &title) const {
  std::vector<Sample> samples;
  for (const auto &[nearest, farthest] : buckets_) {
    // Each bucket yields its nearest and farthest sample in frame order, or one sample when they
    // are the same frame, so the path follows time.
    const auto &[first, second] = std::minmax(
        nearest, farthest, [](const Sample &a, const Sample &b) { return a.frame < b.frame; });
    samples.push_back(first);
    if (second.frame != first.frame) {
      samples.push_back(second);
    }
  }
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth, 0) + "\" height=\"" +
         number(kHeight, 0) + "\" viewBox=\"0 0 " + number(kWidth, 0) + " " + number(kHeight, 0) +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<title>" + escape::xmlText(title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += text(20, 30, title, " font-size=\"17\"");
  // The note under the title appears only when some keys went unmarked.
  if (keys_ > keyMarks_.size()) {
    svg += text(20, 50,
                "the first " + std::to_string(keyMarks_.size()) + " of " + std::to_string(keys_) +
                    " keys are marked",
                " id=\"keys-marked\"");
  }
  svg += mapDrawing(ground_, samples, keyMarks_, lastTarget_);
  // frames_ - 1 is the last frame number; it is -1 with no frames, and distanceDrawing raises it
  // to 1.
  svg += distanceDrawing(distances_, frames_ - 1, samples, keyMarks_);
  svg += legend(framesLeftOut_);
  return svg + "</svg>\n";
}

} // namespace tarvex::host
