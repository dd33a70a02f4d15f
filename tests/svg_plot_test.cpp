/*
 * Tests host::flightSvg, which turns a list of frame records into an SVG document with a path
 * panel and a distance panel. Three hand-made frames, a start with no key, key 72 taken and key 13
 * not taken, feed checks on document shape, element ids, per-key markers and their descriptions,
 * axis labels, title escaping and keeping NaN positions out. Two string helpers, a tag-balance
 * walker and an attribute reader, do the structural checks without an XML parser.
 */
#include "host/svg_plot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace tarvex::test {
namespace {

using host::FrameRecord;
using ::testing::HasSubstr;
using ::testing::Not;

// The camera hovers at height 10 over a target at the origin; the status wraps the frame number in
// angle brackets so escaping shows in the output.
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
  return {frameAt(0, 1000, 0, std::nullopt, false), frameAt(1, 900, 0, 72, true),
          frameAt(2, 900, 0, 13, false)};
}

std::size_t count(const std::string &text, const std::string &what) {
  std::size_t found = 0;
  // Each search restarts one character past the last match, so overlapping matches count: "aa"
  // occurs twice in "aaa".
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
    // A '<' with no closing '>' after it fails the document.
    if (end == std::string::npos) {
      return false;
    }
    const std::string tag = svg.substr(at + 1, end - at - 1);
    // `<?...?>` declarations and self-closing elements open nothing, so they are skipped.
    if (tag.front() == '?' || tag.back() == '/') {
      continue;
    }
    const bool closing = tag.front() == '/';
    // `closing` converts to an offset of 1 that skips the '/'; for "/svg" no space or newline is
    // found, npos is clamped by substr, and the name is "svg".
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
  // Assumes both the marker and the attribute exist; the value runs from after the opening quote
  // up to the next quote.
  const auto start = svg.find(name + "=\"", element) + name.size() + 2;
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
  EXPECT_THAT(svg, HasSubstr("<polyline id=\"path\""));
  EXPECT_THAT(svg, HasSubstr("<polyline id=\"distance\""));
  EXPECT_THAT(svg, HasSubstr("<g id=\"target\""));
  EXPECT_THAT(svg, HasSubstr("<rect id=\"start\""));
  // Frames 1 and 2 carry keys, and each appears once in each of the two panels.
  EXPECT_EQ(count(svg, "<circle class=\"key\""), 4u) << "two keys, two panels";
  EXPECT_THAT(svg, HasSubstr("frame 1: up, taken; Tarvex d : &lt;1&gt;"));
  EXPECT_THAT(svg, HasSubstr("frame 2: #13, not taken"));
  // Points are written as "x,y" pairs, so three frames give three commas.
  EXPECT_EQ(count(attributeAfter(svg, "id=\"path\"", "points"), ","), 3u) << "one point per frame";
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
  // The NaN sits in the middle frame, and the text "nan" must appear nowhere in the document, not
  // only in the path.
  frames[1].camera.x = std::nan("");
  const std::string svg = host::flightSvg(frames, "flight");
  EXPECT_THAT(svg, Not(HasSubstr("nan")));
  EXPECT_TRUE(tagsBalance(svg));
}

} // namespace
} // namespace tarvex::test
