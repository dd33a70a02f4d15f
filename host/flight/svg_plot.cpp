#include "host/flight/svg_plot.h"

#include "host/flight/key_script.h"
#include "host/flight/plot_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvex::host {
namespace {

constexpr double kWidth = 1000;
constexpr double kHeight = 580;
constexpr Range kMapLeftRight{80, 500};
constexpr Range kDistanceLeftRight{610, 970};
constexpr Range kPlotTopBottom{70, 490};
constexpr int kMostTicks = 7;
constexpr double kReferenceDistance = 100.0;
constexpr const char *kPathColour = "#475569";
constexpr const char *kTargetColour = "#dc2626";

struct KeyStyle {
  uint32_t code;
  const char *colour;
};

constexpr KeyStyle kKeyStyles[] = {{HostKeyUp, "#16a34a"},   {HostKeyDown, "#ea580c"},
                                   {HostKeyLeft, "#2563eb"}, {HostKeyRight, "#9333ea"},
                                   {HostKeyEnd, "#111827"},  {HostKeyOther, "#a3a3a3"}};
constexpr const char *kAnyOtherKeyColour = "#a3a3a3";

const char *keyColour(uint32_t code) {
  const auto *found = std::find_if(std::begin(kKeyStyles), std::end(kKeyStyles),
                                   [code](const KeyStyle &style) { return style.code == code; });
  return found != std::end(kKeyStyles) ? found->colour : kAnyOtherKeyColour;
}

std::string number(double value, int decimals = 1) {
  char text[48];
  std::snprintf(text, sizeof(text), "%.*f", decimals, value);
  return text;
}

std::string escaped(const std::string &text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

std::string text(double x, double y, const std::string &content, const std::string &extra = "") {
  return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\"" + extra + ">" + escaped(content) +
         "</text>\n";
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
  const int xDecimals = panel.x.tickDecimals(kMostTicks);
  for (const double tick : panel.x.ticks(kMostTicks)) {
    const double at = panel.x(tick);
    svg += line(at, top, at, bottom, "stroke=\"#e5e7eb\"");
    svg += text(at, bottom + 18, number(tick, xDecimals), " text-anchor=\"middle\"");
  }
  const int yDecimals = panel.y.tickDecimals(kMostTicks);
  for (const double tick : panel.y.ticks(kMostTicks)) {
    const double at = panel.y(tick);
    svg += line(left, at, right, at, "stroke=\"#e5e7eb\"");
    svg += text(left - 6, at + 4, number(tick, yDecimals), " text-anchor=\"end\"");
  }
  svg += "<rect x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" +
         number(right - left) + "\" height=\"" + number(bottom - top) +
         "\" fill=\"none\" stroke=\"#374151\"/>\n";
  svg += text((left + right) / 2, bottom + 40, xTitle, " text-anchor=\"middle\" font-size=\"13\"");
  const double yTitleX = left - 52, yTitleY = (top + bottom) / 2;
  svg += text(yTitleX, yTitleY, yTitle,
              " text-anchor=\"middle\" font-size=\"13\" transform=\"rotate(-90 " + number(yTitleX) +
                  " " + number(yTitleY) + ")\"");
  return svg + "</g>\n";
}

using Point = std::pair<double, double>;

std::string polyline(const std::vector<Point> &points, const char *id) {
  std::string svg = "<polyline id=\"" + std::string(id) + "\" fill=\"none\" stroke=\"" +
                    kPathColour + "\" stroke-width=\"1.5\" points=\"";
  for (const auto &[x, y] : points) {
    if (std::isfinite(x) && std::isfinite(y)) {
      svg += number(x) + "," + number(y) + " ";
    }
  }
  return svg + "\"/>\n";
}

bool isSwing(const FrameRecord &frame) {
  return frame.key && frame.taken && (*frame.key == HostKeyLeft || *frame.key == HostKeyRight);
}

// The camera's path frame by frame: straight steps, and arcs about the target for swings.
std::string flightPath(const std::vector<FrameRecord> &frames, const std::vector<Point> &points,
                       const Point &target) {
  std::string data;
  bool drawing = false;
  for (std::size_t index = 0; index < points.size(); ++index) {
    const auto &[x, y] = points[index];
    if (!std::isfinite(x) || !std::isfinite(y)) {
      drawing = false;
      continue;
    }
    const std::string to = number(x) + " " + number(y) + " ";
    if (!drawing) {
      data += "M " + to;
    } else if (isSwing(frames[index])) {
      const auto &[fromX, fromY] = points[index - 1];
      const double radius = (std::hypot(fromX - target.first, fromY - target.second) +
                             std::hypot(x - target.first, y - target.second)) /
                            2;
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

std::string keyMarker(const FrameRecord &frame, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) {
    return {};
  }
  const char *colour = keyColour(*frame.key);
  const std::string fill = frame.taken ? colour : "white";
  std::string tip = "frame " + std::to_string(frame.frame) + ": " + keyName(*frame.key) +
                    (frame.taken ? ", taken" : ", not taken");
  if (frame.status) {
    tip += "; " + *frame.status;
  }
  return "<circle class=\"key\" cx=\"" + number(x) + "\" cy=\"" + number(y) +
         "\" r=\"4.5\" fill=\"" + fill + "\" stroke=\"" + colour +
         "\" stroke-width=\"1.5\"><title>" + escaped(tip) + "</title></circle>\n";
}

Panel mapPanel(const std::vector<FrameRecord> &frames) {
  std::vector<double> xs, ys;
  for (const FrameRecord &frame : frames) {
    xs.insert(xs.end(), {frame.camera.x, frame.target.x});
    ys.insert(ys.end(), {frame.camera.y, frame.target.y});
  }
  Range x = rangeAround(xs, 0.06, 1.0);
  Range y = rangeAround(ys, 0.06, 1.0);
  // One scale for both axes, so the picture keeps its true shape.
  const double span = std::max(x.high - x.low, y.high - y.low);
  const double xMiddle = (x.low + x.high) / 2, yMiddle = (y.low + y.high) / 2;
  x = {xMiddle - span / 2, xMiddle + span / 2};
  y = {yMiddle - span / 2, yMiddle + span / 2};
  return {LinearScale(x, kMapLeftRight), LinearScale(y, {kPlotTopBottom.high, kPlotTopBottom.low})};
}

std::string mapDrawing(const std::vector<FrameRecord> &frames) {
  const Panel panel = mapPanel(frames);
  std::string svg = axes(panel, kMapLeftRight, "x (host units)", "y (host units)");
  svg += text(kMapLeftRight.low, kPlotTopBottom.low - 10, "Path seen from above",
              " font-size=\"14\" font-weight=\"bold\"");
  std::vector<Point> points;
  for (const FrameRecord &frame : frames) {
    points.emplace_back(panel.x(frame.camera.x), panel.y(frame.camera.y));
  }
  if (!frames.empty()) {
    const double tx = panel.x(frames.back().target.x), ty = panel.y(frames.back().target.y);
    svg += flightPath(frames, points, {tx, ty});
    svg += "<g id=\"target\" stroke=\"" + std::string(kTargetColour) + "\" stroke-width=\"2\">\n";
    svg += "<circle cx=\"" + number(tx) + "\" cy=\"" + number(ty) + "\" r=\"7\" fill=\"none\"/>\n";
    svg += line(tx - 11, ty, tx + 11, ty, "") + line(tx, ty - 11, tx, ty + 11, "");
    svg += "</g>\n";
    svg += text(tx + 10, ty - 10, "target", " fill=\"" + std::string(kTargetColour) + "\"");
    const auto &[sx, sy] = points.front();
    svg += "<rect id=\"start\" x=\"" + number(sx - 5) + "\" y=\"" + number(sy - 5) +
           "\" width=\"10\" height=\"10\" fill=\"" + kPathColour + "\"/>\n";
    svg += text(sx + 9, sy + 16, "start", " fill=\"" + std::string(kPathColour) + "\"");
  }
  for (std::size_t index = 0; index < frames.size(); ++index) {
    if (frames[index].key) {
      svg += keyMarker(frames[index], points[index].first, points[index].second);
    }
  }
  return svg;
}

std::string distanceDrawing(const std::vector<FrameRecord> &frames) {
  std::vector<double> distances{0.0};
  for (const FrameRecord &frame : frames) {
    distances.push_back(frame.distance());
  }
  const Range distanceRange = rangeAround(distances, 0.0, 1.0);
  const double lastFrame = frames.empty() ? 1.0 : std::max(1, frames.back().frame);
  const Panel panel{
      LinearScale({0.0, lastFrame}, kDistanceLeftRight, 1.0),
      LinearScale({0.0, distanceRange.high * 1.05}, {kPlotTopBottom.high, kPlotTopBottom.low})};
  std::string svg = axes(panel, kDistanceLeftRight, "frame", "distance to target (host units)");
  svg += text(kDistanceLeftRight.low, kPlotTopBottom.low - 10, "Distance to the target",
              " font-size=\"14\" font-weight=\"bold\"");
  if (kReferenceDistance < panel.y.domain().high) {
    const double at = panel.y(kReferenceDistance);
    svg += line(kDistanceLeftRight.low, at, kDistanceLeftRight.high, at,
                "stroke=\"" + std::string(kTargetColour) + "\" stroke-dasharray=\"5 4\"");
    svg += text(kDistanceLeftRight.high - 4, at - 5, "100",
                " text-anchor=\"end\" fill=\"" + std::string(kTargetColour) + "\"");
  }
  std::vector<Point> points;
  for (const FrameRecord &frame : frames) {
    points.emplace_back(panel.x(frame.frame), panel.y(frame.distance()));
  }
  svg += polyline(points, "distance");
  for (std::size_t index = 0; index < frames.size(); ++index) {
    if (frames[index].key) {
      svg += keyMarker(frames[index], points[index].first, points[index].second);
    }
  }
  return svg;
}

std::string legend() {
  std::string svg = "<g id=\"legend\">\n";
  double x = kMapLeftRight.low;
  const double y = kHeight - 22;
  for (const KeyStyle &style : kKeyStyles) {
    svg += "<circle cx=\"" + number(x) + "\" cy=\"" + number(y - 4) + "\" r=\"4.5\" fill=\"" +
           style.colour + "\"/>\n";
    svg += text(x + 9, y, keyName(style.code));
    x += 70;
  }
  svg += "<circle cx=\"" + number(x) + "\" cy=\"" + number(y - 4) +
         "\" r=\"4.5\" fill=\"white\" stroke=\"#111827\" stroke-width=\"1.5\"/>\n";
  svg += text(x + 9, y, "key not taken");
  return svg + "</g>\n";
}

} // namespace

std::string flightSvg(const std::vector<FrameRecord> &frames, const std::string &title) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth, 0) + "\" height=\"" +
         number(kHeight, 0) + "\" viewBox=\"0 0 " + number(kWidth, 0) + " " + number(kHeight, 0) +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<title>" + escaped(title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += text(20, 30, title, " font-size=\"17\"");
  svg += mapDrawing(frames);
  svg += distanceDrawing(frames);
  svg += legend();
  return svg + "</svg>\n";
}

} // namespace tarvex::host
