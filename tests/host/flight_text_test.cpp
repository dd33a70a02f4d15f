#include "host/flight/flight_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace tarvex::test {
namespace {

using host::FrameRecord;

FrameRecord keyedFrame() {
  FrameRecord frame;
  frame.frame = 12;
  frame.key = KeyUp;
  frame.taken = true;
  frame.clock = 1200000;
  frame.target = {0.0, 0.0, 5.0};
  frame.camera = {-122.91601, -67.149, 15.0};
  frame.status = "Tarvex d :   140";
  frame.angles = std::array<float, 2>{0.5f, -0.071276f};
  return frame;
}

std::vector<std::string> fields(const std::string &row) {
  std::vector<std::string> cells;
  std::string cell;
  bool quoted = false;
  for (std::size_t index = 0; index < row.size(); ++index) {
    const char c = row[index];
    if (c == '"' && quoted && index + 1 < row.size() && row[index + 1] == '"') {
      cell += '"';
      ++index;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += c;
    }
  }
  cells.push_back(cell);
  return cells;
}

std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> rows;
  std::istringstream stream(text);
  for (std::string row; std::getline(stream, row);) {
    rows.push_back(row);
  }
  return rows;
}

TEST(FrameTable, OneLineWithKeyAnswerPositionQuotedStatusAndAngles) {
  EXPECT_EQ(host::frameTableLine(keyedFrame()),
            "   12  up     yes      -122.916     -67.149      15.000  \"Tarvex d :   140\"    "
            "0.500000  -0.071276");
  FrameRecord refused = keyedFrame();
  refused.key = 13;
  refused.taken = false;
  EXPECT_THAT(host::frameTableLine(refused), ::testing::StartsWith("   12  #13    no  "));
}

TEST(FrameTable, FramesWithoutKeyOrReportsShowDashes) {
  FrameRecord silent;
  EXPECT_EQ(host::frameTableLine(silent), "    0  -      -           0.000       0.000       "
                                          "0.000  -                            -          -");
}

TEST(FrameTable, HeaderNamesTheColumnsOverThem) {
  const std::string header = host::frameTableHeader();
  const std::string line = host::frameTableLine(keyedFrame());
  for (const char *column : {"frame", "key", "taken", "x", "y", "z", "status", "angle1"}) {
    EXPECT_NE(header.find(column), std::string::npos) << column;
  }
  EXPECT_EQ(header.find("status"), line.find('"')) << "status column starts at the quote";
}

TEST(TraceCsv, HeaderThenOneRowPerFrameThatReadsBackExactly) {
  FrameRecord first;
  first.camera = {1000.0, 0.0, 10.0};
  first.status = "say \"hi\", then go";
  const auto rows =
      lines(host::traceCsvHeader() + host::traceCsvRow(first) + host::traceCsvRow(keyedFrame()));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "frame,key,code,taken,clock,target_x,target_y,target_z,x,y,z,status,"
                     "angle1,angle2,distance");
  const auto placed = fields(rows[1]);
  ASSERT_EQ(placed.size(), 15u);
  EXPECT_EQ(placed[1], "");
  EXPECT_EQ(placed[3], "");
  EXPECT_EQ(placed[11], "say \"hi\", then go");
  EXPECT_EQ(placed[12], "") << "no angles reported";
  EXPECT_EQ(std::stod(placed[14]), first.distance());

  const auto keyed = fields(rows[2]);
  ASSERT_EQ(keyed.size(), 15u);
  EXPECT_EQ(keyed[0], "12");
  EXPECT_EQ(keyed[1], "up");
  EXPECT_EQ(keyed[2], "72");
  EXPECT_EQ(keyed[3], "1");
  EXPECT_EQ(keyed[4], "1200000");
  EXPECT_EQ(std::stod(keyed[7]), 5.0);
  EXPECT_EQ(std::stod(keyed[8]), -122.91601) << "numbers round-trip";
  EXPECT_EQ(keyed[11], "Tarvex d :   140");
  EXPECT_EQ(std::stof(keyed[13]), -0.071276f);
  EXPECT_DOUBLE_EQ(std::stod(keyed[14]), keyedFrame().distance());
}

} // namespace
} // namespace tarvex::test
