/*
 * Tests FlightPicture, which gathers frame records and renders an SVG with two panels. One panel
 * shows the camera path seen from above, with the target. The other shows each frame's distance to
 * the target. Both carry key markers, axis labels and a legend. Helpers build frames, render them,
 * count substrings, check tag nesting and read attributes, so the output can be checked as text
 * without an XML parser. The tests cover structure, swings drawn as arcs, escaping and character
 * replacement, left-out positions, ring markers for keys at one place, and the thinning of long
 * flights.
 */
#include "host/flight/svg_plot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace tarvex::test {
namespace {

using host::FrameRecord;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// The frame sits at height 10 with the target at the origin. Its status holds '<' and '>' so that
// escaping is always exercised.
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

std::string svgOf(const std::vector<FrameRecord> &frames, const std::string &title) {
  host::FlightPicture picture;
  for (const FrameRecord &frame : frames) {
    picture.add(frame);
  }
  return picture.svg(title);
}

// A start at (1000, 0) with no key, then a taken up move to (900, 0), then a refused #13 that
// stays at (900, 0).
std::vector<FrameRecord> threeFrames() {
  return {frameAt(0, 1000, 0, std::nullopt, false), frameAt(1, 900, 0, KeyUp, true),
          frameAt(2, 900, 0, 13, false)};
}

std::size_t count(const std::string &text, const std::string &what) {
  std::size_t found = 0;
  // The search resumes one character after each match, so overlapping matches are also counted.
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++found;
  }
  return found;
}

// Every element opened is closed, in order; the XML declaration aside.
bool tagsBalance(const std::string &svg) {
  std::vector<std::string> open;
  // Declarations starting with '?' and self-closing tags are skipped, and a tag name ends at its
  // first space or newline. A '<' with no '>' after it fails the check.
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
    // The bool serves as an offset of 0 or 1, which skips the '/' of a closing tag.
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
  // The +3 covers the leading space, the '=' and the opening quote. For name "d", the value starts
  // 4 characters after the space.
  const auto start = svg.find(" " + name + "=\"", element) + name.size() + 3;
  return svg.substr(start, svg.find('"', start) - start);
}

TEST(FlightSvg, IsOneSvgElementWithBalancedTags) {
  const std::string svg = svgOf(threeFrames(), "flight");
  EXPECT_THAT(svg, ::testing::StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
  EXPECT_THAT(svg, ::testing::EndsWith("</svg>\n"));
  EXPECT_EQ(count(svg, "<svg"), 1u);
  EXPECT_TRUE(tagsBalance(svg));
}

TEST(FlightSvg, HoldsThePathTheTargetAndOneMarkerPerKeyInEachPanel) {
  const std::string svg = svgOf(threeFrames(), "flight");
  EXPECT_THAT(svg, HasSubstr("<path id=\"path\""));
  EXPECT_THAT(svg, HasSubstr("<polyline id=\"distance\""));
  EXPECT_THAT(svg, HasSubstr("<g id=\"target\""));
  EXPECT_THAT(svg, HasSubstr("<rect id=\"start\""));
  // Frame 0 has no key, so the two keys appear once in each panel, giving 4 markers.
  EXPECT_EQ(count(svg, "<circle class=\"key\""), 4u) << "two keys, two panels";
  // Each marker's title gives the frame, the key name, whether it was taken, and the escaped
  // status.
  EXPECT_THAT(svg, HasSubstr("frame 1: up, taken; Tarvex d : &lt;1&gt;"));
  EXPECT_THAT(svg, HasSubstr("frame 2: #13, not taken"));
  // Points are pixel coordinates with one decimal. The refused key's frame repeats the point
  // before it, and it is still kept.
  EXPECT_EQ(attributeAfter(svg, "id=\"path\"", "d"), "M 477.5 280.0 L 440.0 280.0 L 440.0 280.0 ")
      << "one point per frame";
  // Each "x,y" point holds one comma, so 3 commas means one point per frame.
  EXPECT_EQ(count(attributeAfter(svg, "id=\"distance\"", "points"), ","), 3u);
}

TEST(FlightSvg, SwingsAreArcsAboutTheTargetTurningTheWayTheCameraWent) {
  // Seen from above: a quarter turn to the right, back to the left, and a refused left.
  const std::vector<FrameRecord> frames{
      frameAt(0, 0, 100, std::nullopt, false), frameAt(1, 100, 0, KeyRight, true),
      frameAt(2, 0, 100, KeyLeft, true), frameAt(3, 0, 100, KeyLeft, false)};
  const std::string path = attributeAfter(svgOf(frames, "swings"), "id=\"path\"", "d");
  std::vector<std::string> commands;
  // Starting at 0 assumes the path opens with its M command. Each later step jumps to the next
  // command letter.
  for (std::size_t at = 0; at < path.size(); at = path.find_first_of("MLA", at + 1)) {
    commands.push_back(path.substr(at, 1));
  }
  // The two taken swings are drawn as arcs. The refused left stays where it was, so it is a plain
  // line.
  ASSERT_EQ(commands, (std::vector<std::string>{"M", "A", "A", "L"})) << path;
  // An arc's radius and sweep flag: 1 turns clockwise on the page, whose y grows downward.
  const auto arc = [&](std::size_t which) {
    std::size_t at = path.find('A');
    for (std::size_t skipped = 0; skipped < which; ++skipped) {
      at = path.find('A', at + 1);
    }
    // The fields after 'A' are the two radii, the rotation, the large-arc flag and the sweep flag.
    std::istringstream fields(path.substr(at + 1));
    double radiusX = 0, radiusY = 0, rotation = 0;
    int large = 0, sweep = 0;
    fields >> radiusX >> radiusY >> rotation >> large >> sweep;
    return std::pair{radiusX, sweep};
  };
  EXPECT_EQ(arc(0).second, 1) << "the right swing goes clockwise";
  EXPECT_EQ(arc(1).second, 0) << "the left swing goes back";
  // The view spans 100 units plus 6% on each side, which is 112 units over 420 pixels, or 3.75
  // pixels per unit. A 100-unit radius therefore draws at about 375 pixels.
  const double pixelsPerUnit = 420.0 / (100.0 * 1.12); // the span and 6% each side
  EXPECT_NEAR(arc(0).first, 100.0 * pixelsPerUnit, 0.1) << "about the target";
}

TEST(FlightSvg, LabelsBothAxesOfBothPanels) {
  const std::string svg = svgOf(threeFrames(), "flight");
  // The '>' and '<' around each label make it match the whole text content of an element.
  for (const char *label :
       {">x (host units)<", ">y (host units)<", ">frame<", ">distance to target (host units)<",
        ">Path seen from above<", ">Distance to the target<"}) {
    EXPECT_THAT(svg, HasSubstr(label));
  }
}

TEST(FlightSvg, EscapesTheTitle) {
  const std::string svg = svgOf(threeFrames(), "a <b> & \"c\"");
  // Ampersand, angle brackets and double quotes become entities, so the raw tag text must not
  // appear.
  EXPECT_THAT(svg, HasSubstr("a &lt;b&gt; &amp; &quot;c&quot;"));
  EXPECT_THAT(svg, Not(HasSubstr("<b>")));
}

TEST(FlightSvg, PositionsThatAreNotNumbersStayOutOfThePath) {
  // Frame 1's x is NaN. No "nan" may appear anywhere, and the tags must still balance.
  auto frames = threeFrames();
  frames[1].camera.x = std::nan("");
  const std::string svg = svgOf(frames, "flight");
  EXPECT_THAT(svg, Not(HasSubstr("nan")));
  EXPECT_TRUE(tagsBalance(svg));
}

TEST(FlightSvg, HostileTextsBecomeCharactersXmlAllows) {
  auto frames = threeFrames();
  // Control bytes, the byte 0xff and a lone 0xc3 each become the UTF-8 replacement character.
  // Angle brackets in the status are escaped.
  frames[1].status = "\x1b[2J]]><script>\x01\xff";
  const std::string svg = svgOf(frames, "\"\x1b]0;T\x07\" from plug\xc3.so");
  EXPECT_THAT(svg, HasSubstr("&quot;\xef\xbf\xbd]0;T\xef\xbf\xbd&quot; from plug\xef\xbf\xbd.so"));
  EXPECT_THAT(svg, HasSubstr("\xef\xbf\xbd[2J]]&gt;&lt;script&gt;\xef\xbf\xbd\xef\xbf\xbd"));
  EXPECT_EQ(svg.find_first_of("\x1b\x01\x07"), std::string::npos);
  EXPECT_TRUE(tagsBalance(svg));
}

// Frame 3 at ±1e308 and frame 4 at infinity are left out and counted in the legend. Frame 5 at 2e9
// is kept, and its axis tick prints in the short form 2e+09.
TEST(FlightSvg, HugeAndInfinitePositionsAreLeftOutAndCountedInTheLegend) {
  auto frames = threeFrames();
  frames.push_back(frameAt(3, 1e308, -1e308, KeyUp, true));
  frames.push_back(frameAt(4, std::numeric_limits<double>::infinity(), 0, KeyUp, true));
  frames.push_back(frameAt(5, 2e9, 0, std::nullopt, false));
  const std::string svg = svgOf(frames, "flight");
  for (const char *number : {"inf", "nan", "e+308"}) {
    EXPECT_THAT(svg, Not(HasSubstr(number))) << number;
  }
  EXPECT_THAT(svg, HasSubstr(">2 frame(s) left out: a position or distance not a number or "
                             "beyond 1e+150</text>"));
  EXPECT_THAT(svg, HasSubstr(">2e+09</text>")) << "a large tick reads short";
  EXPECT_TRUE(tagsBalance(svg));
}

// The key markers in drawing order: the frame each marks and its radius.
std::vector<std::pair<int, std::string>> keyMarkers(const std::string &svg) {
  std::vector<std::pair<int, std::string>> markers;
  for (auto at = svg.find("<circle class=\"key\""); at != std::string::npos;
       at = svg.find("<circle class=\"key\"", at + 1)) {
    // The 13 skipped characters are "<title>frame ": 7 for the tag and 6 for the word and its
    // space. stoi then stops at the colon.
    const auto tip = svg.find("<title>frame ", at) + 13;
    markers.emplace_back(std::stoi(svg.substr(tip)),
                         attributeAfter(svg.substr(at), "<circle", "r"));
  }
  return markers;
}

struct SamePlaceCase {
  const char *name;
  std::vector<std::pair<double, double>> keysAt; // frames 1, 2, ... after a start at (1000, 0)
  std::vector<std::pair<int, std::string>> mapMarkers;
};

void PrintTo(const SamePlaceCase &same, std::ostream *out) { *out << same.name; }

class KeysAtTheSamePlace : public ::testing::TestWithParam<SamePlaceCase> {};

// Odd frames get code 72 and are taken, and even frames get code 73 and are refused. In the map
// panel, keys at one spot form rings 3 pixels apart, with the earliest outermost. In the
// three-at-one-place case, -255.2 still counts as the same place, and the radii run 10.5, 7.5 and
// 4.5.
TEST_P(KeysAtTheSamePlace, AreRingsTheEarliestOutermostAndDrawnFirst) {
  std::vector<FrameRecord> frames{frameAt(0, 1000, 0, std::nullopt, false)};
  for (const auto &[x, y] : GetParam().keysAt) {
    const int number = static_cast<int>(frames.size());
    frames.push_back(frameAt(number, x, y, number % 2 ? 72 : 73, number % 2));
  }
  const auto markers = keyMarkers(svgOf(frames, "flight"));
  const std::size_t keys = GetParam().keysAt.size();
  // Every key has one marker in each panel. The map panel's markers come first in the document.
  ASSERT_EQ(markers.size(), 2 * keys);
  EXPECT_EQ(std::vector(markers.begin(), markers.begin() + keys), GetParam().mapMarkers);
  for (std::size_t index = keys; index < markers.size(); ++index) {
    // In the distance panel, each frame has its own x, so every marker keeps the base radius of
    // 4.5 and follows frame order.
    EXPECT_EQ(markers[index], std::pair(int(index - keys + 1), std::string("4.5")))
        << "frames lie apart in the distance panel";
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysAtTheSamePlace,
                         ::testing::Values(SamePlaceCase{"apart",
                                                         {{900, 0}, {800, 0}, {700, 0}},
                                                         {{1, "4.5"}, {2, "4.5"}, {3, "4.5"}}},
                                           SamePlaceCase{"three_at_one_place",
                                                         {{-255, 0}, {-255, 0}, {-255.2, 0}},
                                                         {{1, "10.5"}, {2, "7.5"}, {3, "4.5"}}},
                                           SamePlaceCase{"first_and_last_together",
                                                         {{-255, 0}, {500, 0}, {-255, 0}},
                                                         {{1, "7.5"}, {2, "4.5"}, {3, "4.5"}}}),
                         [](const auto &named) { return std::string(named.param.name); });

TEST(FlightSvg, TheLegendShowsTheDashedReferenceLine) {
  const std::string svg = svgOf(threeFrames(), "flight");
  // The check is confined to the legend's group, up to its first closing tag.
  const auto legend = svg.substr(svg.find("<g id=\"legend\">"));
  EXPECT_THAT(
      legend.substr(0, legend.find("</g>")),
      AllOf(HasSubstr("stroke-dasharray=\"5 4\""), HasSubstr(">100 units from the target<")));
}

TEST(FlightSvg, ALongFlightIsThinnedButKeepsItsFarthestFrameAndMarksTheFirstKeys) {
  // A circle of radius 1000 about the target, except for frame 54321 at 5000. Each frame whose
  // number ends in 1 has a key, which gives 10000 keys.
  constexpr int kFrames = 100000;
  host::FlightPicture picture;
  for (int number = 0; number < kFrames; ++number) {
    const double angle = number * 0.001;
    const double radius = number == 54321 ? 5000.0 : 1000.0;
    picture.add(frameAt(number, radius * std::cos(angle), radius * std::sin(angle),
                        number % 10 == 1 ? std::optional<uint32_t>(72) : std::nullopt, true));
  }
  const std::string svg = picture.svg("long");
  const std::string path = attributeAfter(svg, "id=\"path\"", "d");
  const std::string distance = attributeAfter(svg, "id=\"distance\"", "points");
  // Thinning caps the path and the distance points at twice kMostPathBuckets. The distance line
  // still keeps more than half that many points.
  EXPECT_LE(count(path, "L "), 2 * host::kMostPathBuckets);
  EXPECT_LE(count(distance, ","), 2 * host::kMostPathBuckets);
  EXPECT_GT(count(distance, ","), host::kMostPathBuckets / 2);
  // 5000 is the top of the distance axis (5% above it) at 490 - 420 / 1.05.
  EXPECT_THAT(distance, HasSubstr(",90.0 ")) << "the one far frame is kept";
  // Only the first kMostKeyMarkers keys are marked, once in each panel, and the legend reports how
  // many were marked out of how many.
  EXPECT_EQ(count(svg, "<circle class=\"key\""), 2 * host::kMostKeyMarkers);
  EXPECT_THAT(svg, HasSubstr("the first 2000 of 10000 keys are marked"));
  EXPECT_TRUE(tagsBalance(svg));
}

} // namespace
} // namespace tarvex::test
