/*
 * Tests host::drawFlightMap, which draws frame records as rows of characters: the target, the
 * camera at the last frame, the first position, the trail between them and a heading mark. at()
 * builds a frame at height 10 with the given first view angle, and find() returns the first cell
 * holding a symbol, or {-1, -1}.
 */
#include "host/flight/flight_map.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>

namespace tarvex::test {
namespace {

using host::FrameRecord;

FrameRecord at(double x, double y, float angle1) {
  FrameRecord frame;
  frame.camera = {x, y, 10.0};
  frame.angles = std::array<float, 2>{angle1, 0.0f};
  return frame;
}

struct Spot {
  int column;
  int row;
};

Spot find(const host::FlightMap &map, char symbol) {
  for (int row = 0; row < int(map.rows.size()); ++row) {
    if (const auto column = map.rows[row].find(symbol); column != std::string::npos) {
      return {int(column), row};
    }
  }
  return {-1, -1};
}

TEST(FlightMap, FillsTheGivenCellsWithTargetCameraAndTrail) {
  // The first frame, at x 400, is drawn as visited and the last, at x 200, as the camera; 41
  // columns give 40 steps.
  const auto map = host::drawFlightMap({at(400, 0, 3.14f), at(200, 0, 3.14f)}, 41, 11);
  ASSERT_EQ(map.rows.size(), 11u);
  for (const std::string &row : map.rows) {
    EXPECT_EQ(row.size(), 41u);
  }
  const Spot target = find(map, host::kMapTarget);
  const Spot camera = find(map, host::kMapCamera);
  const Spot visited = find(map, host::kMapVisited);
  EXPECT_EQ(target.row, 5);
  EXPECT_EQ(camera.row, 5);
  EXPECT_EQ(visited.row, 5);
  // 440 units (400 and 5% each side) over 40 columns.
  EXPECT_EQ(map.unitsPerColumn, 11.0);
  // From x −20 (the 5% margin) at 11 units per column: the target at 0 gives 20/11 ≈ 1.8, shown in
  // column 2, and the first frame at 400 gives 420/11 ≈ 38.2, shown in column 38.
  EXPECT_EQ(target.column, 2);
  EXPECT_EQ(visited.column, 38);
  EXPECT_EQ(camera.column, 20);
  // An angle of 3.14 points along −x, so the heading mark sits just left of the camera.
  EXPECT_EQ(map.rows[5][19], '-') << "looking along -x";
  // The trail fills columns 21 to 37, between the camera and the first position.
  EXPECT_EQ(map.rows[5].substr(21, 17), std::string(17, host::kMapTrail));
}

TEST(FlightMap, KeepsTheShapeWithCellsTwiceAsTallAsWide) {
  // 400 units up and 400 across: twice as many columns as rows between them.
  const auto map = host::drawFlightMap({at(400, 400, 0.0f)}, 81, 41);
  const Spot target = find(map, host::kMapTarget);
  const Spot camera = find(map, host::kMapCamera);
  // At 440/80 = 5.5 units per column and 11 per row, 400 units span about 72.7 columns but only
  // 36.4 rows.
  EXPECT_EQ(camera.column - target.column, 2 * (target.row - camera.row));
  EXPECT_GT(camera.column, target.column) << "+x to the right";
  EXPECT_LT(camera.row, target.row) << "+y up";
  EXPECT_NEAR(map.unitsPerColumn, 440.0 / 80.0, 1e-9);
}

TEST(FlightMap, HeadingPointsAlongTheFirstViewAngle) {
  const double pi = std::numbers::pi;
  // Each entry gives the heading mark's offset from the camera and its symbol. Rows grow downward,
  // so a positive angle puts the mark one row up.
  const std::pair<double, std::pair<Spot, char>> headings[] = {
      {0.0, {{1, 0}, '-'}},           {pi / 4, {{1, -1}, '/'}},     {pi / 2, {{0, -1}, '|'}},
      {3 * pi / 4, {{-1, -1}, '\\'}}, {pi, {{-1, 0}, '-'}},         {-pi / 2, {{0, 1}, '|'}},
      {-pi / 4, {{1, 1}, '\\'}},      {-3 * pi / 4, {{-1, 1}, '/'}}};
  for (const auto &[angle, expected] : headings) {
    const auto map = host::drawFlightMap({at(0, 500, float(angle))}, 41, 21);
    const Spot camera = find(map, host::kMapCamera);
    const auto &[offset, symbol] = expected;
    EXPECT_EQ(map.rows[camera.row + offset.row][camera.column + offset.column], symbol)
        << "angle " << angle;
  }
}

TEST(FlightMap, ASinglePointIsShownAtAReadableScale) {
  FrameRecord alone = at(0, 0, 0.0f);
  const auto map = host::drawFlightMap({alone}, 21, 11);
  EXPECT_EQ(find(map, host::kMapCamera).column, 10) << "camera drawn over the target";
  // A single point spans no distance, so the width falls back to 200 units over 20 columns, which
  // gives 10 units per column.
  EXPECT_EQ(map.unitsPerColumn, 10.0) << "at least 200 units across";
}

TEST(FlightMap, PositionsThatAreNotNumbersAreLeftOut) {
  // The last frame, the one drawn as the camera, has a NaN x, so no camera is drawn; the target is
  // still placed.
  const auto map = host::drawFlightMap({at(100, 0, 0.0f), at(std::nan(""), 0, 0.0f)}, 21, 11);
  EXPECT_EQ(find(map, host::kMapCamera).column, -1);
  EXPECT_NE(find(map, host::kMapTarget).column, -1);
}

} // namespace
} // namespace tarvex::test
