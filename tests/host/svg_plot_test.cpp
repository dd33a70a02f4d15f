#include "host/flight/svg_plot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace tarvex::test {
namespace {

using host::FrameRecord;
using ::testing::HasSubstr;
using ::testing::Not;

FrameRecord frameAt(int number, double x, double y, std::optional<uint32_t> key, bool taken) {
  FrameRecord frame;
  frame.frame = number;
  frame.camera = {x, y, 10.0};
  frame.target = {0.0, 0.0, 0.0};
  frame.key = key;
  frame.taken = taken;
  frame.status = "Tarvex d : <" + std::to_string(number) + ">";
  return frame;
}

std::vector<FrameRecord> threeFrames() {
  return {frameAt(0, 1000, 0, std::nullopt, false), frameAt(1, 900, 0, KeyUp, true),
          frameAt(2, 900, 0, 13, false)};
}

std::size_t count(const std::string &text, const std::string &what) {
  std::size_t found = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++found;
  }
  return found;
}

// Every element opened is closed, in order; the XML declaration aside.
bool tagsBalance(const std::string &svg) {
  std::vector<std::string> open;
  for (auto at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
    const auto end = svg.find('>', at);
    if (end == std::string::npos) {
      return false;
    }
    const std::string tag = svg.substr(at + 1, end - at - 1);
    if (tag.front() == '?' || tag.back() == '/') {
      continue;
    }
    const bool closing = tag.front() == '/';
    const std::string name = tag.substr(closing, tag.find_first_of(" \n", closing) - closing);
    if (!closing) {
      open.push_back(name);
    } else if (open.empty() || open.back() != name) {
      return false;
    } else {
      open.pop_back();
    }
  }
  return open.empty();
}

// The value of the first attribute `name` after `after`.
std::string attributeAfter(const std::string &svg, const std::string &after,
                           const std::string &name) {
  const auto element = svg.find(after);
  const auto start = svg.find(" " + name + "=\"", element) + name.size() + 3;
  return svg.substr(start, svg.find('"', start) - start);
}

TEST(FlightSvg, IsOneSvgElementWithBalancedTags) {
  const std::string svg = host::flightSvg(threeFrames(), "flight");
  EXPECT_THAT(svg, ::testing::StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
  EXPECT_THAT(svg, ::testing::EndsWith("</svg>\n"));
  EXPECT_EQ(count(svg, "<svg"), 1u);
  EXPECT_TRUE(tagsBalance(svg));
}

TEST(FlightSvg, HoldsThePathTheTargetAndOneMarkerPerKeyInEachPanel) {
  const std::string svg = host::flightSvg(threeFrames(), "flight");
  EXPECT_THAT(svg, HasSubstr("<path id=\"path\""));
  EXPECT_THAT(svg, HasSubstr("<polyline id=\"distance\""));
  EXPECT_THAT(svg, HasSubstr("<g id=\"target\""));
  EXPECT_THAT(svg, HasSubstr("<rect id=\"start\""));
  EXPECT_EQ(count(svg, "<circle class=\"key\""), 4u) << "two keys, two panels";
  EXPECT_THAT(svg, HasSubstr("frame 1: up, taken; Tarvex d : &lt;1&gt;"));
  EXPECT_THAT(svg, HasSubstr("frame 2: #13, not taken"));
  EXPECT_EQ(attributeAfter(svg, "id=\"path\"", "d"), "M 477.5 280.0 L 440.0 280.0 L 440.0 280.0 ")
      << "one point per frame";
  EXPECT_EQ(count(attributeAfter(svg, "id=\"distance\"", "points"), ","), 3u);
}

TEST(FlightSvg, SwingsAreArcsAboutTheTargetTurningTheWayTheCameraWent) {
  // Seen from above: a quarter turn to the right, back to the left, and a refused left.
  const std::vector<FrameRecord> frames{
      frameAt(0, 0, 100, std::nullopt, false), frameAt(1, 100, 0, KeyRight, true),
      frameAt(2, 0, 100, KeyLeft, true), frameAt(3, 0, 100, KeyLeft, false)};
  const std::string path = attributeAfter(host::flightSvg(frames, "swings"), "id=\"path\"", "d");
  std::vector<std::string> commands;
  for (std::size_t at = 0; at < path.size(); at = path.find_first_of("MLA", at + 1)) {
    commands.push_back(path.substr(at, 1));
  }
  ASSERT_EQ(commands, (std::vector<std::string>{"M", "A", "A", "L"})) << path;
  // An arc's radius and sweep flag: 1 turns clockwise on the page, whose y grows downward.
  const auto arc = [&](std::size_t which) {
    std::size_t at = path.find('A');
    for (std::size_t skipped = 0; skipped < which; ++skipped) {
      at = path.find('A', at + 1);
    }
    std::istringstream fields(path.substr(at + 1));
    double radiusX = 0, radiusY = 0, rotation = 0;
    int large = 0, sweep = 0;
    fields >> radiusX >> radiusY >> rotation >> large >> sweep;
    return std::pair{radiusX, sweep};
  };
  EXPECT_EQ(arc(0).second, 1) << "the right swing goes clockwise";
  EXPECT_EQ(arc(1).second, 0) << "the left swing goes back";
  const double pixelsPerUnit = 420.0 / (100.0 * 1.12); // the span and 6% each side
  EXPECT_NEAR(arc(0).first, 100.0 * pixelsPerUnit, 0.1) << "about the target";
}

TEST(FlightSvg, LabelsBothAxesOfBothPanels) {
  const std::string svg = host::flightSvg(threeFrames(), "flight");
  for (const char *label :
       {">x (host units)<", ">y (host units)<", ">frame<", ">distance to target (host units)<",
        ">Path seen from above<", ">Distance to the target<"}) {
    EXPECT_THAT(svg, HasSubstr(label));
  }
}

TEST(FlightSvg, EscapesTheTitle) {
  const std::string svg = host::flightSvg(threeFrames(), "a <b> & \"c\"");
  EXPECT_THAT(svg, HasSubstr("a &lt;b&gt; &amp; &quot;c&quot;"));
  EXPECT_THAT(svg, Not(HasSubstr("<b>")));
}

TEST(FlightSvg, PositionsThatAreNotNumbersStayOutOfThePath) {
  auto frames = threeFrames();
  frames[1].camera.x = std::nan("");
  const std::string svg = host::flightSvg(frames, "flight");
  EXPECT_THAT(svg, Not(HasSubstr("nan")));
  EXPECT_TRUE(tagsBalance(svg));
}

} // namespace
} // namespace tarvex::test
