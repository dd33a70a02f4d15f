/*
 * Tests the plot scale helpers. LinearScale maps a numeric domain linearly onto picture
 * coordinates and proposes round tick values with the decimals needed to print them. Extent
 * gathers finite values and returns a padded range with a minimum span. The tick cases cover step
 * choice, reversed domains, tick limits of zero or less, and an optional smallest step.
 */
#include "host/flight/plot_scale.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvex::test {
namespace {

using host::LinearScale;
using host::Range;
using ::testing::ElementsAreArray;

TEST(LinearScale, MapsTheDomainOntoThePictureEvenBackwards) {
  // -500 to 500 maps onto 100 to 300, which is 0.2 pixels per unit, so 0 lands midway at 200.
  const LinearScale upward({-500.0, 500.0}, {100.0, 300.0});
  EXPECT_DOUBLE_EQ(upward(-500.0), 100.0);
  EXPECT_DOUBLE_EQ(upward(0.0), 200.0);
  EXPECT_DOUBLE_EQ(upward(500.0), 300.0);
  // A reversed picture range flips the axis, as for a y that grows downward on the page.
  const LinearScale downward({0.0, 1000.0}, {490.0, 70.0});
  EXPECT_DOUBLE_EQ(downward(0.0), 490.0);
  EXPECT_DOUBLE_EQ(downward(1000.0), 70.0);
}

// `most` is the upper bound on the tick count, and `decimals` is the number of digits needed to
// print the ticks.
struct TickCase {
  Range domain;
  int most;
  std::vector<double> ticks;
  int decimals;
};

void PrintTo(const TickCase &tick, std::ostream *out) {
  *out << "[" << tick.domain.low << ", " << tick.domain.high << "] at most " << tick.most;
}

class Ticks : public ::testing::TestWithParam<TickCase> {};

TEST_P(Ticks, AreRoundAndInsideTheDomain) {
  // Ticks depend only on the domain, so the picture range is just 0 to 1.
  const LinearScale scale(GetParam().domain, {0.0, 1.0});
  EXPECT_THAT(scale.ticks(GetParam().most), ElementsAreArray(GetParam().ticks));
  EXPECT_EQ(scale.tickDecimals(GetParam().most), GetParam().decimals);
}

INSTANTIATE_TEST_SUITE_P(
    Domains, Ticks,
    ::testing::Values(TickCase{{0, 1000}, 7, {0, 200, 400, 600, 800, 1000}, 0},
                      TickCase{{-330, 890}, 7, {-200, 0, 200, 400, 600, 800}, 0},
                      TickCase{{0, 25}, 7, {0, 5, 10, 15, 20, 25}, 0},
                      TickCase{{0.1, 0.95}, 7, {0.2, 0.4, 0.6, 0.8}, 1},
                      TickCase{{-0.5, 0.5}, 3, {-0.5, 0.0, 0.5}, 1},
                      TickCase{{1000, 0}, 3, {0, 500, 1000}, 0}, TickCase{{0, 1000}, 0, {}, 0},
                      TickCase{{-0.5, 0.5}, -2, {}, 0}, TickCase{{3, 4}, 1, {4}, 0}));

TEST(LinearScale, TicksNoCloserThanTheSmallestStep) {
  // A smallest step of 1 rules out the step of 0.5, so only three ticks appear even though seven
  // are allowed.
  EXPECT_THAT(LinearScale({0, 2}, {0, 1}, 1.0).ticks(7), ElementsAreArray({0.0, 1.0, 2.0}));
  EXPECT_THAT(LinearScale({0, 2}, {0, 1}).ticks(7), ElementsAreArray({0.0, 0.5, 1.0, 1.5, 2.0}));
  EXPECT_EQ(LinearScale({0, 2}, {0, 1}, 1.0).tickDecimals(7), 0);
}

TEST(LinearScale, ASmallestStepThatIsNoNumberStillEnds) {
  // A NaN smallest step must still end, here with the single tick 0.
  EXPECT_THAT(LinearScale({0, 2}, {0, 1}, std::nan("")).ticks(7), ElementsAreArray({0.0}));
}

// Feeds the values into an Extent and returns its padded range.
Range rangeAround(std::initializer_list<double> values, double margin, double minimumSpan) {
  host::Extent extent;
  for (const double value : values) {
    extent.include(value);
  }
  return extent.around(margin, minimumSpan);
}

TEST(Extent, PadsByTheMarginAndWidensToTheSmallestSpan) {
  // For 0 to 100, a margin of 0.1 adds 10 on each side. A single value has a span of 0, so the
  // margin adds nothing, and the range is widened to 200 centred on 7, giving -93 to 107.
  const Range padded = rangeAround({0.0, 100.0, 50.0}, 0.1, 1.0);
  EXPECT_DOUBLE_EQ(padded.low, -10.0);
  EXPECT_DOUBLE_EQ(padded.high, 110.0);
  const Range single = rangeAround({7.0}, 0.1, 200.0);
  EXPECT_DOUBLE_EQ(single.low, -93.0);
  EXPECT_DOUBLE_EQ(single.high, 107.0);
}

TEST(Extent, LeavesOutValuesThatAreNotFinite) {
  // NaN and infinity are ignored, which leaves exactly 10 to 20 with no margin.
  const Range range =
      rangeAround({std::nan(""), 10.0, std::numeric_limits<double>::infinity(), 20.0}, 0.0, 1.0);
  EXPECT_DOUBLE_EQ(range.low, 10.0);
  EXPECT_DOUBLE_EQ(range.high, 20.0);
  // With no finite value at all, the range is the minimum span centred on 0.
  const Range none = rangeAround({std::nan("")}, 0.0, 2.0);
  EXPECT_DOUBLE_EQ(none.low, -1.0);
  EXPECT_DOUBLE_EQ(none.high, 1.0);
}

} // namespace
} // namespace tarvex::test
