/*
 * Checks the distance line the plug-in shows through the host's ShowText service after one update,
 * across a table of distances that includes fractions, negatives, NaN, infinities and values past
 * 32-bit range. Each parameterised case gets its own PluginTest session and stubs the host's
 * point-to-polar answer so the plug-in measures the chosen distance. It then compares the single
 * text that update shows.
 */
#include "plugin_fixture.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace tarvex::test {
namespace {

// One parameter: the distance the stubbed host reports and the exact line the plug-in must show
// for it.
struct StatusCase {
  double distance;
  const char *line;
};

// gtest prints parameters through this in test names and failure output; only the distance is
// shown, since the line already appears in the failed comparison.
void PrintTo(const StatusCase &c, std::ostream *out) { *out << c.distance; }

class StatusLineTest : public PluginTest, public ::testing::WithParamInterface<StatusCase> {
protected:
  // The line shown by one update that measures `distance`.
  std::string lineFor(InstanceSlot *slot, double distance) {
    // Fixed angles with only the distance varying, so the shown line can depend on nothing but
    // `distance`.
    host.pointToPolar = [distance](const Vec3 &, const Vec3 &) {
      return Polar3{0.25, -0.5, distance};
    };
    // Cleared so the count below sees only this update's ShowText calls, not the first line's.
    host.clearCalls();
    session.update(slot, {0.0, 0.0, 0.0}, {0.0, 0.0});
    const auto shown = host.callsTo(HostEntryShowText);
    // Anything but exactly one call becomes a text such as "(shown 0x)", so the test fails with a
    // readable mismatch instead of indexing an empty log.
    return shown.size() == 1 ? shown[0].text : "(shown " + std::to_string(shown.size()) + "x)";
  }
};

// Every line follows the widest one, so a terminator left in the wrong place shows.
TEST_P(StatusLineTest, ShowsDistanceRightAlignedInFiveCharacters) {
  InstanceSlot *slot = session.create();
  ASSERT_EQ(lineFor(slot, 2147483647.0), "Tarvex d : 2147483647");
  EXPECT_EQ(lineFor(slot, GetParam().distance), GetParam().line);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Fractions truncate toward zero (0.99 and -0.5 give 0, 42.9 gives 42), numbers right-align in
// five characters and widen the line past that, and infinities and 1e12 clamp to the 32-bit
// limits.
INSTANTIATE_TEST_SUITE_P(
    Distances, StatusLineTest,
    ::testing::Values(
        StatusCase{0.0, "Tarvex d :     0"}, StatusCase{0.99, "Tarvex d :     0"},
        StatusCase{9.99, "Tarvex d :     9"}, StatusCase{10.0, "Tarvex d :    10"},
        StatusCase{42.9, "Tarvex d :    42"}, StatusCase{999.0, "Tarvex d :   999"},
        StatusCase{1000.0, "Tarvex d :  1000"}, StatusCase{12345.6, "Tarvex d : 12345"},
        StatusCase{99999.9, "Tarvex d : 99999"}, StatusCase{100000.0, "Tarvex d : 100000"},
        StatusCase{123456.0, "Tarvex d : 123456"}, StatusCase{-0.5, "Tarvex d :     0"},
        StatusCase{-1.0, "Tarvex d :    -1"}, StatusCase{-9999.0, "Tarvex d : -9999"},
        StatusCase{-10000.0, "Tarvex d : -10000"}, StatusCase{kNaN, "Tarvex d :   nan"},
        StatusCase{kInfinity, "Tarvex d : 2147483647"},
        StatusCase{-kInfinity, "Tarvex d : -2147483648"},
        StatusCase{1e12, "Tarvex d : 2147483647"}));

} // namespace
} // namespace tarvex::test
