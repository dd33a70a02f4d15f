/*
 * Tests the two text forms of a recorded frame: a fixed-width table line with its header, and a
 * CSV trace row with its header. Small helpers build a frame with every field set and split CSV
 * rows and text back into cells and lines, so each test can check a column by its position.
 * Together the tests pin down column layout, dashes for absent values, escapes for control bytes,
 * the spelling of infinities and NaN, and how status cells are quoted and kept from reading as
 * spreadsheet formulas.
 */
#include "host/flight/flight_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <utility>

namespace tarvex::test {
namespace {

using host::FrameRecord;

// Every field is set, including a status with runs of spaces and two angles, so every column of
// both formats holds a value.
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

// Splits one CSV row by the usual quoting rules. For example, `a,"b,""c"""` gives the cells `a`
// and `b,"c"`: the quotes toggle quoting and are dropped, a doubled quote inside quotes adds one
// quote, and the comma inside quotes is kept.
std::vector<std::string> fields(const std::string &row) {
  std::vector<std::string> cells;
  std::string cell;
  bool quoted = false;
  for (std::size_t index = 0; index < row.size(); ++index) {
    const char c = row[index];
    // This check has to run before the toggle below. Otherwise a doubled quote would close and
    // reopen quoting, and the quote character would be lost.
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
  // The last cell has no comma after it, so it is pushed here. As a result, an empty row gives one
  // empty cell, and a row ending in a comma gives a trailing empty cell.
  cells.push_back(cell);
  return cells;
}

// getline drops each newline and makes no empty row after a final newline, so a header and two
// rows that each end in a newline give exactly three rows.
std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> rows;
  std::istringstream stream(text);
  for (std::string row; std::getline(stream, row);) {
    rows.push_back(row);
  }
  return rows;
}

// The expected line fixes each column's width and precision. Coordinates are printed with three
// decimals, so -122.91601 shows as -122.916, while the angles get six decimals.
TEST(FrameTable, OneLineWithKeyAnswerPositionQuotedStatusAndAngles) {
  EXPECT_EQ(host::frameTableLine(keyedFrame()),
            "   12  up     yes      -122.916     -67.149      15.000  \"Tarvex d :   140\"    "
            "0.500000  -0.071276");
  // A code with no name shows as '#' followed by its decimal number, and a refused key shows as
  // "no".
  FrameRecord refused = keyedFrame();
  refused.key = 13;
  refused.taken = false;
  EXPECT_THAT(host::frameTableLine(refused), ::testing::StartsWith("   12  #13    no  "));
}

// A default frame prints 0.000 for each coordinate but shows a dash for the key, the taken flag,
// the status and both angles.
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
  // This ties the two layouts together: the word "status" in the header must start at the same
  // offset as the opening quote of the status cell in a line.
  EXPECT_EQ(header.find("status"), line.find('"')) << "status column starts at the quote";
}

TEST(TraceCsv, HeaderThenOneRowPerFrameThatReadsBackExactly) {
  FrameRecord first;
  first.camera = {1000.0, 0.0, 10.0};
  // This status holds quotes and a comma, so reading it back intact proves the trace quoted and
  // doubled them.
  first.status = "say \"hi\", then go";
  const auto rows =
      lines(host::traceCsvHeader() + host::traceCsvRow(first) + host::traceCsvRow(keyedFrame()));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "frame,key,code,taken,clock,target_x,target_y,target_z,x,y,z,status,"
                     "angle1,angle2,distance");
  const auto placed = fields(rows[1]);
  ASSERT_EQ(placed.size(), 15u);
  // With no key, both the key cell and the taken cell are empty rather than a dash.
  EXPECT_EQ(placed[1], "");
  EXPECT_EQ(placed[3], "");
  EXPECT_EQ(placed[11], "say \"hi\", then go");
  EXPECT_EQ(placed[12], "") << "no angles reported";
  // The distance is compared exactly, so the trace must write enough digits for the value to read
  // back unchanged.
  EXPECT_EQ(std::stod(placed[14]), first.distance());

  const auto keyed = fields(rows[2]);
  ASSERT_EQ(keyed.size(), 15u);
  EXPECT_EQ(keyed[0], "12");
  EXPECT_EQ(keyed[1], "up");
  // The code column holds the numeric key code next to the key's name, and taken is written as 1.
  EXPECT_EQ(keyed[2], "72");
  EXPECT_EQ(keyed[3], "1");
  EXPECT_EQ(keyed[4], "1200000");
  EXPECT_EQ(std::stod(keyed[7]), 5.0);
  // Unlike the table line, the trace keeps the full value of -122.91601 rather than three
  // decimals.
  EXPECT_EQ(std::stod(keyed[8]), -122.91601) << "numbers round-trip";
  EXPECT_EQ(keyed[11], "Tarvex d :   140");
  EXPECT_EQ(std::stof(keyed[13]), -0.071276f);
  EXPECT_DOUBLE_EQ(std::stod(keyed[14]), keyedFrame().distance());
}

// Control bytes become \x with two lowercase hex digits. The 300-byte tail shows that a long
// status is never truncated, and the line still ends with the angles.
TEST(FrameTable, ShowsControlBytesAsEscapesAndNeverCutsALine) {
  FrameRecord frame = keyedFrame();
  frame.status = "\x1b]0;TITLE\x07\rPASSED\n" + std::string(300, 's');
  const std::string line = host::frameTableLine(frame);
  EXPECT_THAT(line, ::testing::HasSubstr("\"\\x1b]0;TITLE\\x07\\x0dPASSED\\x0a" +
                                         std::string(300, 's') + "\""));
  EXPECT_THAT(line, ::testing::EndsWith("0.500000  -0.071276"));
  EXPECT_EQ(line.find_first_of("\x1b\x07\r\n"), std::string::npos);
}

// In the table, non-finite values take the same right-aligned width as numbers. In the trace they
// are written as bare words, and they carry into the distance cell. Finite numbers such as 0 and 1
// are written with no trailing decimals.
TEST(NonFiniteValues, ReadAsInfAndNanInTheTableAndTheTrace) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Vec3 camera;
    const char *tableNumbers;
    const char *traceNumbers;
  };
  const Case cases[] = {
      {{inf, 0.0, 1.0}, "inf       0.000       1.000", "inf,0,1,\"x\",,,inf"},
      {{-inf, -inf, inf}, "-inf        -inf         inf", "-inf,-inf,inf,\"x\",,,inf"},
      {{-nan, 0.0, 0.0}, "nan       0.000       0.000", "nan,0,0,\"x\",,,nan"},
  };
  for (const Case &row : cases) {
    FrameRecord frame;
    frame.camera = row.camera;
    frame.status = "x";
    EXPECT_THAT(host::frameTableLine(frame), ::testing::HasSubstr(row.tableNumbers));
    EXPECT_THAT(host::traceCsvRow(frame),
                ::testing::EndsWith(std::string(row.traceNumbers) + "\n"));
  }
}

// A status that starts with '=', '-' or '@' gets a leading apostrophe. A carriage return, newline
// and comma stay inside the quoted cell, and an invalid byte becomes the UTF-8 replacement
// character.
TEST(TraceCsv, StatusCellsAreQuotedValidUtf8AndNeverFormulas) {
  const std::pair<std::string, std::string> cases[] = {
      {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"},
      {"-1+1", "'-1+1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"a,b\r\nc", "a,b\r\nc"},
      {"bad \xff end", "bad \xef\xbf\xbd end"},
  };
  for (const auto &[status, cell] : cases) {
    FrameRecord frame;
    frame.status = status;
    const std::string row = host::traceCsvRow(frame);
    // The row is split directly rather than through lines(), because a quoted newline in the
    // status would break it into two lines. The trailing newline is cut first so that it does not
    // end up in the last cell.
    EXPECT_EQ(fields(row.substr(0, row.size() - 1))[11], cell) << status;
  }
}

} // namespace
} // namespace tarvex::test
