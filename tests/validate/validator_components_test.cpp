// The validator's components whose faults would pass a broken plug-in or fail a good one: the
// verdict made from a child's typed outcome and the reports it came in, the bit-for-bit host
// call matching, the reference model's swing angle, stepped in float by 0.0017453292 per key
// from its reset value 0.2, and the host services the model calls from each callback, which the
// boundary header lists.
#include "host/isolation/result_channel.h"
#include "host/loader/call_in_progress.h"
#include "host/validate/breach.h"
#include "host/validate/check_verdict.h"
#include "host/validate/host_call_matcher.h"
#include "host/validate/navigation_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <span>
#include <vector>

namespace tarvex::validate {
namespace {

using ::testing::HasSubstr;
using Kind = CheckVerdict::Kind;
using Ending = isolation::Outcome::Kind;

// One row of the verdict table: the outcome fields fed to verdictOf, then the kind and detail
// expected back. The detail is also printed when the kind differs, so a failing row can be found.
struct VerdictCase {
  Ending ending;
  unsigned long status;
  const char *result; // Finished, Failed: the report; Crashed: what the child reported
  bool afterResult;
  const char *call;
  const char *errors; // the child's standard error
  Kind kind;
  const char *detail;
};

// The rows show how the detail is built. A "warning: " prefix is stripped, so "warning: heap not
// visible" gives Warning "heap not visible". An early exit names its status, plus " during " and
// the call unless that is kNoCall. The SUMMARY line of standard error is quoted in parentheses.
// Standard error reading "PASSED keys" still yields Crashed.
const VerdictCase kVerdictCases[] = {
    {Ending::Finished, 0, "", false, "", "", Kind::Passed, ""},
    {Ending::Finished, 0, "2 sequences", false, "", "", Kind::Passed, "2 sequences"},
    {Ending::Finished, 0, "warning: heap not visible", false, "", "", Kind::Warning,
     "heap not visible"},
    {Ending::Failed, 1, "CameraKey(72 Up): answered 0", false, "", "", Kind::Failed,
     "CameraKey(72 Up): answered 0"},
    {Ending::Exited, 0, "", false, "DLLInit", "PASSED keys\n", Kind::Crashed,
     "exited with status 0 without a verdict during DLLInit"},
    {Ending::Exited, 23, "", true, host::kNoCall, "SUMMARY: LeakSanitizer: 8 byte(s) leaked\n",
     Kind::Crashed,
     "ended with status 23 after passing (SUMMARY: LeakSanitizer: 8 byte(s) leaked)"},
    {Ending::Crashed, 11, "", false, host::kNoCall, "", Kind::Crashed,
     "ended by signal or exception 11 without a verdict"},
    {Ending::Crashed, 1, "sanitizer report", false, "CameraKey(72 Up)",
     "==1==ERROR: x\nSUMMARY: AddressSanitizer: SEGV\n", Kind::Crashed,
     "sanitizer report during CameraKey(72 Up) (SUMMARY: AddressSanitizer: SEGV)"},
    {Ending::TimedOut, 0, "", false, "", "", Kind::TimedOut, ""},
};

// Every row gets the same standard output, holding both a PASSED and a FAILED line. The verdicts
// still differ row by row, so they can only come from the outcome's kind and fields.
TEST(Verdict, ComesFromTheTypedOutcomeNotFromWhatThePluginPrinted) {
  for (const VerdictCase &sample : kVerdictCases) {
    isolation::Outcome outcome;
    outcome.kind = sample.ending;
    outcome.status = sample.status;
    (sample.ending == Ending::Crashed ? outcome.crash : outcome.result) = sample.result;
    outcome.afterResult = sample.afterResult;
    outcome.call = sample.call;
    outcome.errors.kept = sample.errors;
    outcome.output.kept = "PASSED keys\nFAILED keys: printed by the plug-in\n";
    // The 5 is a timeout in seconds; each verdict must carry it back unchanged.
    const CheckVerdict verdict = verdictOf("keys", outcome, 5);
    EXPECT_EQ(verdict.kind, sample.kind) << sample.detail;
    EXPECT_EQ(verdict.detail, sample.detail);
    EXPECT_EQ(verdict.timeoutSeconds, 5);
  }
}

TEST(ReportReader, ReadsReportsSplitAnywhereAndStopsAtAMalformedOne) {
  // Twice the largest encoded report, so both reports below always fit.
  char bytes[2 * isolation::kMostEncodedReport];
  // 2^60 needs more than 32 bits, so a seed narrowed anywhere along the way would not compare
  // equal.
  const uint64_t seed = uint64_t{1} << 60;
  // encodeReport returns the bytes it wrote. The second report is written right after the first,
  // into the room that is left.
  std::size_t size = isolation::encodeReport(isolation::ReportKind::Record, "frame", {}, nullptr,
                                             bytes, sizeof(bytes));
  size += isolation::encodeReport(isolation::ReportKind::Failed, "breach", "CameraKey(72 Up)",
                                  &seed, bytes + size, sizeof(bytes) - size);
  // Every split point from 0 to size inclusive, so each byte boundary is tried, including an empty
  // first add and an empty second add.
  for (std::size_t split = 0; split <= size; ++split) {
    isolation::ReportReader reader;
    reader.add(bytes, split);
    reader.add(bytes + split, size - split);
    const std::vector<isolation::Report> reports = reader.take();
    ASSERT_EQ(reports.size(), 2u) << "split at " << split;
    EXPECT_EQ(reports[0].text, "frame");
    EXPECT_FALSE(reports[0].seed);
    EXPECT_EQ(reports[1].kind, isolation::ReportKind::Failed);
    EXPECT_EQ(reports[1].call, "CameraKey(72 Up)");
    EXPECT_EQ(reports[1].seed, seed);
  }
  // "PASSED keys\n" is 12 bytes and the rest 26, so all 38 bytes are given. Plain text that only
  // looks like a pass line is not a report: the reader turns malformed and yields nothing.
  isolation::ReportReader reader;
  reader.add("PASSED keys\n"
             "0123456789abcdefghijklmnop",
             38);
  EXPECT_TRUE(reader.malformed());
  EXPECT_TRUE(reader.take().empty());
}

// Values match only by bit pattern, so 0.0 and -0.0 differ, and so do neighbouring doubles. The
// one exception is NaN: any NaN matches any other whatever its sign, but never a number.
TEST(SameValue, ComparesBitsButAnyNotANumberMatches) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(sameValue(nan, -nan));
  EXPECT_TRUE(sameValue(1.5, 1.5));
  EXPECT_FALSE(sameValue(0.0, -0.0));
  EXPECT_FALSE(sameValue(3.1415926, std::nextafter(3.1415926, 4.0)));
  EXPECT_FALSE(sameValue(nan, 0.0));
}

// A recorded HostPolarToPoint call with base (1, 2, 3), offset (0.5, angle2, 100) and answer (7,
// 8, 9).
host::HostCall polarToPointCall(double angle2) {
  return {HostEntryPolarToPoint, {1, 2, 3, 0.5, angle2, 100}, {7, 8, 9}, nullptr, {}};
}

// Plays the expectations against the recorded calls. It returns the first Breach's message, or an
// empty string when all calls matched and none were left over.
std::string breachOf(const std::vector<host::HostCall> &calls, void (*expect)(HostCallMatcher &)) {
  HostCallMatcher matcher(calls);
  try {
    expect(matcher);
    // Makes any recorded call beyond those expected a breach.
    matcher.expectNoMore();
  } catch (const Breach &breach) {
    return breach.what();
  }
  return {};
}

void expectForwardStep(HostCallMatcher &matcher) {
  const Vec3 point = matcher.polarToPoint({1, 2, 3}, {0.5, 0.0, 100}, "the forward step");
  // z is 9, the recorded answer, so the matcher hands back what the host really returned.
  EXPECT_EQ(point.z, 9);
}

TEST(HostCallMatcher, NamesTheFirstDifference) {
  EXPECT_EQ(breachOf({polarToPointCall(0.0)}, expectForwardStep), "");
  // -0.0 differs from 0.0 in its sign bit, so the matcher names that very field and both values.
  EXPECT_THAT(breachOf({polarToPointCall(-0.0)}, expectForwardStep),
              HasSubstr("HostPolarToPoint for the forward step: offset.angle2 is -0, expected 0"));
  EXPECT_THAT(breachOf({}, expectForwardStep), HasSubstr("the plug-in made no more"));
  EXPECT_THAT(breachOf({{HostEntryClock, {}, {5}, nullptr, {}}}, expectForwardStep),
              HasSubstr("but the plug-in called HostClock()"));
  // The first call matches, so the breach falls on the leftover second call and names it by its
  // position.
  EXPECT_THAT(
      breachOf({polarToPointCall(0.0), {HostEntryShowText, {1}, {}, "x", "x"}}, expectForwardStep),
      HasSubstr("host call 2: unexpected HostShowText(\"x\", 1)"));
  // A recorded request of 20 bytes is reported as too small for kInstanceFieldBytes.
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
  // Keeps every offset so the test can read the swing angle from the last placement; the point
  // itself stays at the base.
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
  // Four doubles: the storage every alloc returns.
  double block[4] = {};
  std::vector<Polar3> offsets;
};

struct SwingCase {
  std::vector<uint32_t> keys; // from the reset value, the last one carried out
  double swingAngle;          // to eight digits
};

// With s = 0.0017453292, three Rights give 0.2 + 3s = 0.20523599, and a Left after them takes one
// step back, giving 0.20349066. Here 115 Lefts cross zero: stepped in double they would give 0.2 -
// 115s = -0.00071286. Stepped in float they give -0.00071276, which is 1e-7 away, far beyond the
// 5e-9 tolerance.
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
    // KeyEnd comes first, so the listed keys start from the reset value 0.2.
    model.key(host, KeyEnd);
    for (const uint32_t code : sample.keys) {
      model.key(host, code);
    }
    // The second update places the camera with the stepped angle, and its offset is the last one
    // recorded.
    model.update(host, *slot, {}, {0.0, 0.0});
    // Right turns by -s, Left by +s, each with the half turn 3.1415926 added.
    const double turn = host.offsets.back().angle1 - 3.1415926;
    const double swing = sample.keys.back() == KeyRight ? -turn : turn;
    // 5e-9 is half a unit in the eighth digit, so the expected value must match to all eight.
    EXPECT_NEAR(swing, sample.swingAngle, 5e-9) << sample.keys.size() << " keys";
  }
}

// Notes the services each model call makes; every answer can be set.
class ServiceRecorder : public ModelHost {
public:
  InstanceSlot *instanceSlot(int32_t) override {
    used |= TARVEX_SERVICE_BIT(InstanceSlot);
    return slotAnswer;
  }
  void *alloc(uint32_t) override {
    used |= TARVEX_SERVICE_BIT(Alloc);
    return blockAnswer;
  }
  void free(void *) override { used |= TARVEX_SERVICE_BIT(Free); }
  Vec3 polarToPoint(const Vec3 &base, const Polar3 &, const char *) override {
    used |= TARVEX_SERVICE_BIT(PolarToPoint);
    return base;
  }
  Polar3 pointToPolar(const Vec3 &, const Vec3 &) override {
    used |= TARVEX_SERVICE_BIT(PointToPolar);
    return {0.0, 0.0, distance};
  }
  uint32_t activeCamera() override {
    used |= TARVEX_SERVICE_BIT(ActiveCamera);
    return activeCameraAnswer;
  }
  void setAngles(float, float, int32_t) override { used |= TARVEX_SERVICE_BIT(SetAngles); }
  void showText(const std::string &, int32_t) override { used |= TARVEX_SERVICE_BIT(ShowText); }
  uint32_t clock() override {
    used |= TARVEX_SERVICE_BIT(Clock);
    // Each call advances by 600000 before answering, so the first call answers 600000 and the
    // second 1200000.
    return clockAnswer += 600000;
  }
  int32_t resetBlocked() override {
    used |= TARVEX_SERVICE_BIT(ResetBlocked);
    return resetBlockedAnswer;
  }

  InstanceSlot slot = nullptr;
  double block[4] = {};
  // Setting slotAnswer or blockAnswer to nullptr lets the test drive create down its failure
  // branches.
  InstanceSlot *slotAnswer = &slot;
  void *blockAnswer = block;
  double distance = 500.0;
  uint32_t activeCameraAnswer = CameraIdCode;
  uint32_t clockAnswer = 0;
  int32_t resetBlockedAnswer = 0;
  // Bits of the services called since note last cleared it.
  uint32_t used = 0;
};

// The model's callbacks, each noting the services it called; a service outside the header's list
// for its callback fails at once.
class ModelServices {
public:
  void create(uint32_t classCode, uint32_t idCode) {
    note(CallbackOnCreate, [&] { model_.create(host, classCode, idCode); });
  }
  void destroy(const InstanceSlot *slot) {
    note(CallbackOnDestroy, [&] { model_.destroy(host, slot); });
  }
  void name(int32_t length) {
    // A negative length gives an empty buffer, while the length itself is passed on unchanged.
    const std::span<char> buffer(label_, static_cast<std::size_t>(std::max(length, 0)));
    note(CallbackOnName, [&] { model_.name(host, buffer, length); });
  }
  void key(uint32_t code) {
    note(CallbackOnKey, [&] { model_.key(host, code); });
  }
  void update(const InstanceSlot *slot) {
    note(CallbackOnUpdate, [&] { model_.update(host, slot, {}, {0.0, 0.0}); });
  }
  // Every service some call of this callback made.
  uint32_t seen(int32_t callback) { return seen_[callback]; }

  ServiceRecorder host;

private:
  // Clears the recorder, runs one callback, then fails the test for any bit outside that
  // callback's list. The bits used are added to the callback's running union.
  template <typename Call> void note(PluginCallbackIndex callback, Call call) {
    host.used = 0;
    call();
    ++calls_;
    EXPECT_EQ(host.used & ~TarvexCallbackServices(callback), 0u)
        << "call " << calls_ << " of " << TarvexCallbackName(callback)
        << " called a service outside its list";
    // The union over all calls is what the final check compares with the list, so every service
    // must be reached by some call.
    seen_[callback] |= host.used;
  }

  NavigationModel model_{7};
  char label_[16] = {};
  std::map<int32_t, uint32_t> seen_;
  int calls_ = 0;
};

// Through every branch of every callback: no callback calls a service outside its list, and each
// calls every service of it.
TEST(NavigationModel, CallsFromEachCallbackExactlyTheServicesTheHeaderLists) {
  ModelServices run;
  InstanceSlot empty = nullptr;
  // A key arrives before any instance exists.
  run.key(KeyUp); // no current instance
  // Class and id codes are swapped here.
  run.create(CameraIdCode, CameraClassCode);
  // The instance slot is refused, then the allocation is refused; the third create succeeds.
  run.host.slotAnswer = nullptr;
  run.create(CameraClassCode, CameraIdCode);
  run.host.slotAnswer = &run.host.slot;
  run.host.blockAnswer = nullptr;
  run.create(CameraClassCode, CameraIdCode);
  run.host.blockAnswer = run.host.block;
  run.create(CameraClassCode, CameraIdCode);
  run.name(0);
  run.name(16);
  run.name(16); // the label already there
  // resetBlocked now answers 1 for this name call.
  run.host.resetBlockedAnswer = 1;
  run.name(4);
  run.update(&run.host.slot);
  // The host now measures 50 instead of 500.
  run.host.distance = 50.0;
  for (const uint32_t code :
       std::initializer_list<uint32_t>{KeyUp, KeyUp, KeyLeft, KeyRight, KeyEnd, KeyDown, 13}) {
    run.key(code);
    run.update(&run.host.slot);
  }
  // The host now reports another camera as active, and the key and update that follow run under
  // that answer.
  run.host.activeCameraAnswer = CameraClassCode;
  run.key(KeyUp);
  // The calls end with an update and destroy on an empty slot, a destroy of the real slot, and one
  // last update after it.
  run.update(&empty);
  run.destroy(&empty);
  run.destroy(&run.host.slot);
  run.update(&run.host.slot);

  // Skipped are callbacks without a name and OnQuery, which is checked on its own below.
  for (int32_t index = 0; index < PluginCallbackCount; ++index) {
    if (TarvexCallbackName(index) != nullptr && index != CallbackOnQuery) {
      EXPECT_EQ(run.seen(index), TarvexCallbackServices(index))
          << TarvexCallbackName(index) << " lists services the model never calls";
    }
  }
  EXPECT_EQ(TarvexCallbackServices(CallbackOnQuery), 0u) << "the validator expects no call";
}

} // namespace
} // namespace tarvex::validate
