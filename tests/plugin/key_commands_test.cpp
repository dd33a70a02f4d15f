/*
 * Tests how the key callback turns key codes into camera commands and how later updates carry them
 * out. Each fixture starts from a placed instance. session.key feeds a code, and
 * instance().command shows the command left waiting. frame() runs an update, and its
 * HostPolarToPoint arguments are compared bit for bit with what the command must produce. The
 * cases fix which codes are taken, when keys are refused without touching any state, the
 * 500000-unit window after a reversal that keeps Up backing off, and how the swing angle is
 * stepped in single precision.
 */
#include "camera_fixture.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace tarvex::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class KeyTest : public ScriptedCameraTest {
protected:
  KeyTest() { createPlaced(); }

  // The HostPolarToPoint arguments a swing by `swing` must produce from the last measurement.
  std::vector<double> swingArgs(float swing, bool right) const {
    // A Right swing counts negative (clockwise) and a Left one positive. Both measured angles get
    // the same swing plus kHalfTurn, and the measured distance is kept.
    const double s = right ? -double(swing) : double(swing);
    return {target.x,
            target.y,
            target.z,
            (measured.angle1 + s) + kHalfTurn,
            (measured.angle2 + s) + kHalfTurn,
            measured.distance};
  }
};

// What one code must do: the callback's answer and, when it takes the key, the command left
// waiting.
struct KeyCase {
  uint32_t code;
  int32_t answer;
  CameraCommand stored; // when answered 1
};

class KeyCodeTest : public KeyTest, public ::testing::WithParamInterface<KeyCase> {};

// Each code is pressed after a Down and again after an End. A refused code must therefore leave
// two different waiting commands in place. Only Up also reads the clock, which the reversal window
// needs.
TEST_P(KeyCodeTest, StoresCommandOrLeavesTheOneWaiting) {
  const KeyCase &key = GetParam();
  for (const uint32_t earlier : {KeyDown, KeyEnd}) {
    session.key(earlier);
    const CameraCommand waiting = instance().command;
    host.clearCalls();
    EXPECT_EQ(session.key(key.code), key.answer);
    EXPECT_EQ(instance().command, key.answer == 1 ? key.stored : waiting) << "after " << earlier;
    if (key.code == KeyUp) {
      EXPECT_THAT(serviceNames(host.calls()), ElementsAre("HostActiveCamera", "HostClock"));
    } else {
      EXPECT_THAT(serviceNames(host.calls()), ElementsAre("HostActiveCamera"));
    }
  }
}

// Codes are compared whole: KeyUp + 256 and 0x10000 + KeyDown are refused even though their low
// bits match a key that is taken.
INSTANTIATE_TEST_SUITE_P(
    Codes, KeyCodeTest,
    ::testing::Values(KeyCase{KeyUp, 1, CmdForward}, KeyCase{KeyLeft, 1, CmdSwingLeft},
                      KeyCase{KeyRight, 1, CmdSwingRight}, KeyCase{KeyEnd, 1, CmdResetDistance},
                      KeyCase{KeyDown, 1, CmdBack}, KeyCase{KeyPageUp, 0, CmdNone},
                      KeyCase{74, 0, CmdNone}, KeyCase{76, 0, CmdNone}, KeyCase{78, 0, CmdNone},
                      KeyCase{13, 0, CmdNone}, KeyCase{0, 0, CmdNone}, KeyCase{KeyHome, 0, CmdNone},
                      KeyCase{KeyPageDown, 0, CmdNone}, KeyCase{KeyInsert, 0, CmdNone},
                      KeyCase{KeyDelete, 0, CmdNone}, KeyCase{KeyUp + 256, 0, CmdNone},
                      KeyCase{0x10000 + KeyDown, 0, CmdNone}, KeyCase{0xFFFFFFFF, 0, CmdNone}));

// The keys the plug-in must ignore, and what has to stay as it was.
enum class Ignored { NoCurrentInstance, OtherCameraActive };

// Runs a test with keys refused for the parameter's reason, then lets keys count again, to show
// that the refused keys changed no state.
class IgnoredKeyTest : public KeyTest, public ::testing::WithParamInterface<Ignored> {
protected:
  // Either no instance is current any more, because another one was created and destroyed, or the
  // active camera is the class code rather than the own id code.
  void stopTakingKeys() {
    if (GetParam() == Ignored::NoCurrentInstance) {
      session.destroy(session.create()); // another instance, created and gone
    } else {
      host.activeCamera = CameraClassCode;
    }
    host.clearCalls();
  }

  void pressIgnored() {
    // A clock far past the window. If any ignored key counted, the later Up at 501000 would store
    // a forward step instead of a back step.
    host.clock = 5000000;
    for (const uint32_t code : std::initializer_list<uint32_t>{KeyUp, KeyLeft, KeyRight, KeyEnd,
                                                               KeyDown, KeyPageUp, 13}) {
      EXPECT_EQ(session.key(code), 0) << code;
    }
    // With no current instance the callback asks the host nothing. With another camera active it
    // only asks which camera is active.
    if (GetParam() == Ignored::NoCurrentInstance) {
      EXPECT_THAT(host.calls(), IsEmpty());
    } else {
      EXPECT_EQ(host.callsTo(HostEntryActiveCamera).size(), host.calls().size())
          << "only the active camera is asked";
    }
    EXPECT_EQ(instance().command, CmdNone) << "the instance still alive is untouched";
  }

  void takeKeysAgain() {
    if (GetParam() == Ignored::NoCurrentInstance) {
      slot = session.create();
      frame();
    } else {
      host.activeCamera = CameraIdCode;
    }
    host.clearCalls();
  }
};

TEST_P(IgnoredKeyTest, LeaveForwardCommandAndLastUpTime) {
  reverseForwardSteps(1000);
  stopTakingKeys();
  pressIgnored();
  takeKeysAgain();
  // The Up at 501000 is exactly 500000 after the reversal at 1000, so it still backs off. Neither
  // the ignored Up at 5000000 nor any other ignored key was recorded.
  EXPECT_EQ(upAt(1000 + 500000), CmdBack);
}

TEST_P(IgnoredKeyTest, LeaveSwingAngle) {
  session.key(KeyRight);
  frame();
  stopTakingKeys();
  pressIgnored();
  takeKeysAgain();
  session.key(KeyRight);
  host.clearCalls();
  frame();
  // 0.20349066f is two Right steps from 0.2. So the ignored Up, End and Down, which reset the
  // swing when taken, left it alone, and so did the frame in between.
  EXPECT_TRUE(sameBits(placementArgs(), swingArgs(0.20349066f, true))) << "two Right presses";
}

INSTANTIATE_TEST_SUITE_P(Situations, IgnoredKeyTest,
                         ::testing::Values(Ignored::NoCurrentInstance, Ignored::OtherCameraActive),
                         [](const auto &named) {
                           return named.param == Ignored::NoCurrentInstance
                                      ? std::string("NoCurrentInstance")
                                      : std::string("OtherCameraActive");
                         });

TEST_F(KeyTest, OnlyTheOwnIdCodeCountsAsActive) {
  // Only an exact match with CameraIdCode is taken; near values and the class code are refused.
  for (const uint32_t active : {0u, uint32_t(CameraClassCode), uint32_t(CameraIdCode) + 1,
                                0x65766F6Du /* "evom" */, 0xFFFFFFFFu}) {
    host.activeCamera = active;
    EXPECT_EQ(session.key(KeyDown), 0) << active;
  }
  host.activeCamera = CameraIdCode;
  EXPECT_EQ(session.key(KeyDown), 1);
}

// After an Up at `reversedAt` stored a back step: the keys pressed since, then the command an Up
// at `upAt` stores. Up restores forward steps once more than 500000 clock units (modulo 2^32)
// passed since the last Up; End and Up within that window keep them reversed; any other key,
// taken or refused, restores them.
struct AfterReversalCase {
  const char *name;
  uint32_t reversedAt;
  std::vector<std::pair<uint32_t, uint32_t>> keysSince; // code, clock
  uint32_t upAt;
  CameraCommand stored;
};

class AfterReversalTest : public KeyTest,
                          public ::testing::WithParamInterface<AfterReversalCase> {};

TEST_P(AfterReversalTest, UpStoresForwardOnlyOnceRestored) {
  reverseForwardSteps(GetParam().reversedAt);
  for (const auto &[code, clock] : GetParam().keysSince) {
    host.clock = clock;
    session.key(code);
  }
  host.clearCalls();
  EXPECT_EQ(upAt(GetParam().upAt), GetParam().stored);
  EXPECT_THAT(serviceNames(host.calls()), ElementsAre("HostActiveCamera", "HostClock"));
}

// Elapsed time is upAt minus the last Up's clock in unsigned 32-bit arithmetic. From 4294967295 to
// 495 gives 496, inside the window. From 4294967295 to 4294967294 gives 4294967295, and from
// 600000 to 100000 gives 4294467296, both past it. Only more than 500000 restores forward steps,
// so exactly 500000 still backs off. Once restored, forward steps stay, even for an Up 1 unit
// after the restoring one.
INSTANTIATE_TEST_SUITE_P(
    Cases, AfterReversalTest,
    ::testing::Values(
        // The window, modulo 2^32.
        AfterReversalCase{"Elapsed0", 1000, {}, 1000, CmdBack},
        AfterReversalCase{"Elapsed500000", 1000, {}, 501000, CmdBack},
        AfterReversalCase{"Elapsed500001", 1000, {}, 501001, CmdForward},
        AfterReversalCase{"FromZeroElapsed500000", 0, {}, 500000, CmdBack},
        AfterReversalCase{"FromZeroElapsed500001", 0, {}, 500001, CmdForward},
        AfterReversalCase{"WrappedElapsed496", 4294967295u, {}, 495, CmdBack},
        AfterReversalCase{"WrappedElapsed500000", 4294967295u, {}, 499999, CmdBack},
        AfterReversalCase{"WrappedElapsed500001", 4294967295u, {}, 500000, CmdForward},
        AfterReversalCase{"Elapsed4294967295", 4294967295u, {}, 4294967294u, CmdForward},
        AfterReversalCase{"WrappedElapsed4294467296", 600000, {}, 100000, CmdForward},
        AfterReversalCase{"HalfRangeElapsed500000", 2147483648u, {}, 2147983648u, CmdBack},
        AfterReversalCase{"HalfRangeElapsed500001", 2147483647u, {}, 2147983648u, CmdForward},
        // The Up that restored forward steps is the last Up for the next one.
        AfterReversalCase{
            "UpRightAfterTheRestoringUp", 1000, {{KeyUp, 501001}}, 501002, CmdForward},
        // Other keys in between.
        AfterReversalCase{"AfterLeft", 1000, {{KeyLeft, 1000}}, 1500, CmdForward},
        AfterReversalCase{"AfterRight", 1000, {{KeyRight, 1000}}, 1500, CmdForward},
        AfterReversalCase{"AfterDown", 1000, {{KeyDown, 1000}}, 1500, CmdForward},
        AfterReversalCase{"AfterEnd", 1000, {{KeyEnd, 1000}}, 1500, CmdBack},
        AfterReversalCase{"AfterUp", 1000, {{KeyUp, 1000}}, 1500, CmdBack},
        AfterReversalCase{"AfterPageUp", 1000, {{KeyPageUp, 1000}}, 1500, CmdForward},
        AfterReversalCase{"AfterCode13", 1000, {{13, 1000}}, 1500, CmdForward},
        AfterReversalCase{"AfterCode4294967295", 1000, {{0xFFFFFFFF, 1000}}, 1500, CmdForward}),
    [](const auto &named) { return std::string(named.param.name); });

TEST_F(KeyTest, LaterOtherKeyResetsForwardCommandButNotTheStoredCommand) {
  reverseForwardSteps(1000);
  EXPECT_EQ(upAt(2000), CmdBack);
  // Page Up is refused, yet it still restores forward steps. The back step already stored stays
  // pending.
  EXPECT_EQ(session.key(KeyPageUp), 0);
  EXPECT_EQ(instance().command, CmdBack) << "still pending";

  const Vec3 workPoint = nextPoint;
  host.clearCalls();
  frame();
  // The back step starts from the point read before the frame. It turns both measured angles by
  // kHalfTurn and uses distance 100.
  EXPECT_TRUE(
      sameBits(placementArgs(), {workPoint.x, workPoint.y, workPoint.z, measured.angle1 + kHalfTurn,
                                 measured.angle2 + kHalfTurn, 100.0}))
      << "a back step";
  EXPECT_EQ(upAt(3000), CmdForward) << "Page Up restored forward steps";
}

struct SwingCase {
  const char *name;
  std::vector<uint32_t> keys;
  float swing; // as the next update must see it
  bool right;
};

class SwingAngleTest : public KeyTest, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(SwingAngleTest, IsSteppedInSinglePrecision) {
  for (const uint32_t code : GetParam().keys) {
    session.key(code);
  }
  host.clearCalls();
  frame();
  // The last swing key picks the sign, and the accumulated value gives the size.
  EXPECT_TRUE(sameBits(placementArgs(), swingArgs(GetParam().swing, GetParam().right)));
}

// `times` copies of one code, for long runs of the same key.
std::vector<uint32_t> repeated(uint32_t code, int times) {
  return std::vector<uint32_t>(static_cast<std::size_t>(times), code);
}

// The swing starts at 0.2, and in float each Right adds about 0.00174533 and each Left subtracts
// it. Three Rights then a Left go from 0.20523599 down to 0.20349066, applied counter-clockwise.
// Up, End and Down restart from 0.2, while code 73 keeps the count. After 115 Lefts the swing is
// below zero, with no bound.
INSTANTIATE_TEST_SUITE_P(
    Presses, SwingAngleTest,
    ::testing::Values(
        SwingCase{"OneRight", {KeyRight}, 0.20174533f, true},
        SwingCase{"OneLeft", {KeyLeft}, 0.19825467f, false},
        SwingCase{"TwoRights", {KeyRight, KeyRight}, 0.20349066f, true},
        SwingCase{"ThreeRights", repeated(KeyRight, 3), 0.20523599f, true},
        SwingCase{
            "ThreeRightsThenLeft", {KeyRight, KeyRight, KeyRight, KeyLeft}, 0.20349066f, false},
        SwingCase{"ResetByUp", {KeyRight, KeyRight, KeyUp, KeyRight}, 0.20174533f, true},
        SwingCase{"ResetByEnd", {KeyRight, KeyRight, KeyEnd, KeyRight}, 0.20174533f, true},
        SwingCase{"ResetByDown", {KeyLeft, KeyLeft, KeyDown, KeyLeft}, 0.19825467f, false},
        SwingCase{"KeptByOtherKey", {KeyRight, 73, KeyRight}, 0.20349066f, true},
        SwingCase{"Left114Times", repeated(KeyLeft, 114), 0x1.0eae7p-10f /* 0.0010325676 */, false},
        SwingCase{"Left115Times", repeated(KeyLeft, 115),
                  -0x1.75b14p-11f /* -0.00071276166: unbounded, below zero */, false}),
    [](const auto &named) { return std::string(named.param.name); });

TEST_F(KeyTest, LaterKeyOverwritesTheWaitingCommand) {
  session.key(KeyRight);
  // Down replaces the waiting Right before any update runs, so the frame makes a back step and no
  // swing.
  session.key(KeyDown);
  EXPECT_EQ(instance().command, CmdBack);
  const Vec3 workPoint = nextPoint;
  host.clearCalls();
  frame();
  ASSERT_EQ(host.callsTo(HostEntryPolarToPoint).size(), 1u) << "one command per update";
  EXPECT_TRUE(
      sameBits(placementArgs(), {workPoint.x, workPoint.y, workPoint.z, measured.angle1 + kHalfTurn,
                                 measured.angle2 + kHalfTurn, 100.0}));
  host.clearCalls();
  frame();
  // The update that carries out a command uses it up, so the next frame places nothing.
  EXPECT_THAT(host.callsTo(HostEntryPolarToPoint), IsEmpty());
}

} // namespace
} // namespace tarvex::test
