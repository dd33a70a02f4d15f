/*
 * Tests parseNumberList, which reads a comma-separated list of finite decimals and requires the
 * count to lie between the two given bounds; any other input throws NumberListError naming the
 * first problem found. Blanks around numbers, signs, exponents and a leading dot are all accepted.
 * Empty cells, trailing characters, inner blanks, hex, nan, inf and values that overflow a double
 * are all rejected.
 */
#include "host/flight/number_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using host::NumberListError;
using host::parseNumberList;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

TEST(NumberList, ReadsFiniteDecimalsWithBlanksAndSigns) {
  // The last two arguments are the fewest and the most numbers allowed.
  EXPECT_THAT(parseNumberList("100,-20.5,0", 3, 4), ElementsAreArray({100.0, -20.5, 0.0}));
  EXPECT_THAT(parseNumberList(" 1e3 , +2.5,-0.25, .5 ", 3, 4),
              ElementsAreArray({1000.0, 2.5, -0.25, 0.5}));
  // With equal bounds, exactly two numbers are accepted. The exact match also shows that "0.3"
  // parses to the same double as the literal 0.3.
  EXPECT_THAT(parseNumberList("0.5,0.3", 2, 2), ElementsAreArray({0.5, 0.3}));
}

struct BadList {
  const char *text;
  const char *message;
};

void PrintTo(const BadList &bad, std::ostream *out) { *out << '"' << bad.text << '"'; }

class BadNumberList : public ::testing::TestWithParam<BadList> {};

TEST_P(BadNumberList, SaysWhatIsWrong) {
  try {
    // Every bad list is read with bounds of 3 and 4.
    parseNumberList(GetParam().text, 3, 4);
    FAIL() << "accepted '" << GetParam().text << "'";
  } catch (const NumberListError &error) {
    EXPECT_THAT(error.what(), HasSubstr(GetParam().message));
  }
}

// A count error is reported only when every cell is valid, as in "1,2". The empty text forms one
// empty cell, and it is reported as a bad cell rather than as a count of 1. "1e999" is rejected
// because it overflows a double.
INSTANTIATE_TEST_SUITE_P(
    Lists, BadNumberList,
    ::testing::Values(BadList{"1,2", "expected 3 or 4 comma-separated numbers, got 2"},
                      BadList{"1,2,3,4,5", "got 5"}, BadList{"1,x,3", "'x' is not"},
                      BadList{"1,,3", "'' is not"}, BadList{"1,2,3,", "'' is not"},
                      BadList{"1,2,3abc", "'3abc' is not"}, BadList{"1,2,nan", "'nan' is not"},
                      BadList{"1,inf,2", "'inf' is not"}, BadList{"1e999,0,0", "'1e999' is not"},
                      BadList{"0x10,0,0", "'0x10' is not"}, BadList{"1 2,3,4", "'1 2' is not"},
                      BadList{"", "'' is not"}));

} // namespace
} // namespace tarvex::test
