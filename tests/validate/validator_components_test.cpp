// The validator's components whose faults would pass a broken plug-in or fail a good one: the
// verdict read from a child, the bit-for-bit host call matching, and the reference model's swing
// angle, stepped in float by 0.0017453292 per key from its reset value 0.2.
#include "host/validate/breach.h"
#include "host/validate/host_call_matcher.h"
#include "host/validate/navigation_model.h"
#include "host/validate/verdict.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvex::validate {
namespace {

using ::testing::HasSubstr;
using Kind = ChildEnding::Kind;

struct VerdictCase {
  Kind kind;
  unsigned long code;
  const char *output;
  const char *verdict;
};

const VerdictCase kVerdictCases[] = {
    {Kind::Exited, 0, "PASSED keys\n", "PASSED keys"},
    {Kind::Exited, 0, "PASSED keys\r\n", "PASSED keys"},
    {Kind::Exited, 0, "PASSED keys (2 sequences)\n", "PASSED keys (2 sequences)"},
    {Kind::Exited, 1, "noise\nFAILED keys: CameraKey(72 Up): answered 0\n",
     "FAILED keys: CameraKey(72 Up): answered 0"},
    {Kind::Exited, 0, "PASSED keys-more\n", "CRASHED keys: exited with status 0 without a verdict"},
    {Kind::Exited, 23, "PASSED keys\nSUMMARY: LeakSanitizer: 8 byte(s) leaked\n",
     "CRASHED keys: ended with status 23 after passing (SUMMARY: LeakSanitizer: 8 byte(s) "
     "leaked)"},
    {Kind::Crashed, 11, "", "CRASHED keys: ended by signal or exception 11 without a verdict"},
    {Kind::Exited, 1,
     "CRASHED keys: sanitizer report during CameraKey(72 Up)\n==1==ERROR: x\nSUMMARY: "
     "AddressSanitizer: SEGV\n",
     "CRASHED keys: sanitizer report during CameraKey(72 Up) (SUMMARY: AddressSanitizer: SEGV)"},
    {Kind::TimedOut, 0, "PASSED keys\n", "TIMEOUT keys: no verdict within 5 s"},
};

TEST(Verdict, ReadsTheChildsEndingAndOutput) {
  for (const VerdictCase &sample : kVerdictCases) {
    const ChildEnding ending{sample.kind, sample.code, sample.output};
    EXPECT_EQ(verdictOf("keys", ending, 5), sample.verdict) << "output: " << sample.output;
  }
}

TEST(SameValue, ComparesBitsButAnyNotANumberMatches) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(sameValue(nan, -nan));
  EXPECT_TRUE(sameValue(1.5, 1.5));
  EXPECT_FALSE(sameValue(0.0, -0.0));
  EXPECT_FALSE(sameValue(3.1415926, std::nextafter(3.1415926, 4.0)));
  EXPECT_FALSE(sameValue(nan, 0.0));
}

host::HostCall polarToPointCall(double angle2) {
  return {HostEntryPolarToPoint, {1, 2, 3, 0.5, angle2, 100}, {7, 8, 9}, nullptr, {}};
}

std::string breachOf(const std::vector<host::HostCall> &calls, void (*expect)(HostCallMatcher &)) {
  HostCallMatcher matcher(calls);
  try {
    expect(matcher);
    matcher.expectNoMore();
  } catch (const Breach &breach) {
    return breach.what();
  }
  return {};
}

void expectForwardStep(HostCallMatcher &matcher) {
  const Vec3 point = matcher.polarToPoint({1, 2, 3}, {0.5, 0.0, 100}, "the forward step");
  EXPECT_EQ(point.z, 9);
}

TEST(HostCallMatcher, NamesTheFirstDifference) {
  EXPECT_EQ(breachOf({polarToPointCall(0.0)}, expectForwardStep), "");
  EXPECT_THAT(breachOf({polarToPointCall(-0.0)}, expectForwardStep),
              HasSubstr("HostPolarToPoint for the forward step: offset.angle2 is -0, expected 0"));
  EXPECT_THAT(breachOf({}, expectForwardStep), HasSubstr("the plug-in made no more"));
  EXPECT_THAT(breachOf({{HostEntryClock, {}, {5}, nullptr, {}}}, expectForwardStep),
              HasSubstr("but the plug-in called HostClock()"));
  EXPECT_THAT(
      breachOf({polarToPointCall(0.0), {HostEntryShowText, {1}, {}, "x", "x"}}, expectForwardStep),
      HasSubstr("host call 2: unexpected HostShowText(\"x\", 1)"));
  EXPECT_THAT(breachOf({{HostEntryAlloc, {20}, {}, nullptr, {}}},
                       [](HostCallMatcher &matcher) { matcher.alloc(kInstanceFieldBytes); }),
              HasSubstr("too small for a camera instance"));
}

// A host that measures angle 0 at distance 500 and records the offsets of every placement.
class ScriptedHost : public ModelHost {
public:
  InstanceSlot *instanceSlot(int32_t) override { return &slot; }
  void *alloc(uint32_t) override { return &block; }
  void free(void *) override {}
  Vec3 polarToPoint(const Vec3 &base, const Polar3 &offset, const char *) override {
    offsets.push_back(offset);
    return base;
  }
  Polar3 pointToPolar(const Vec3 &, const Vec3 &) override { return {0.0, 0.0, 500.0}; }
  uint32_t activeCamera() override { return CameraIdCode; }
  void setAngles(float, float, int32_t) override {}
  void showText(const std::string &, int32_t) override {}
  uint32_t clock() override { return 0; }
  int32_t resetBlocked() override { return 0; }

  InstanceSlot slot = nullptr;
  double block[4] = {};
  std::vector<Polar3> offsets;
};

struct SwingCase {
  std::vector<uint32_t> keys; // from the reset value, the last one carried out
  double swingAngle;          // to eight digits
};

TEST(NavigationModel, StepsTheSwingAngleInFloatFromItsResetValue) {
  std::vector<uint32_t> lefts(115, KeyLeft);
  const SwingCase cases[] = {{{KeyRight, KeyRight, KeyRight}, 0.20523599},
                             {{KeyRight, KeyRight, KeyRight, KeyLeft}, 0.20349066},
                             {lefts, -0.00071276}};
  for (const SwingCase &sample : cases) {
    ScriptedHost host;
    NavigationModel model(7);
    const auto slot = model.create(host, CameraClassCode, CameraIdCode);
    model.update(host, *slot, {}, {0.0, 0.0});
    model.key(host, KeyEnd);
    for (const uint32_t code : sample.keys) {
      model.key(host, code);
    }
    model.update(host, *slot, {}, {0.0, 0.0});
    // Right turns by -s, Left by +s, each with the half turn 3.1415926 added.
    const double turn = host.offsets.back().angle1 - 3.1415926;
    const double swing = sample.keys.back() == KeyRight ? -turn : turn;
    EXPECT_NEAR(swing, sample.swingAngle, 5e-9) << sample.keys.size() << " keys";
  }
}

} // namespace
} // namespace tarvex::validate
