#include "camera_fixture.h"

namespace tarvex::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class KeyTest : public ScriptedCameraTest {
protected:
  KeyTest() { createPlaced(); }

  // The HostPolarToPoint arguments a swing by `swing` must produce from the last measurement.
  std::vector<double> swingArgs(float swing, bool right) const {
    const double s = right ? -double(swing) : double(swing);
    return {target.x,
            target.y,
            target.z,
            (measured.angle1 + s) + kHalfTurn,
            (measured.angle2 + s) + kHalfTurn,
            measured.distance};
  }
};

struct KeyCase {
  uint32_t code;
  int32_t answer;
  CameraCommand stored; // when answered 1
};

class KeyCodeTest : public KeyTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyCodeTest, StoresCommandOrLeavesTheOneWaiting) {
  const KeyCase &key = GetParam();
  for (const uint32_t earlier : {kKeyDown, kKeyEnd}) {
    session.key(earlier);
    const CameraCommand waiting = instance().command;
    host.clearCalls();
    EXPECT_EQ(session.key(key.code), key.answer);
    EXPECT_EQ(instance().command, key.answer == 1 ? key.stored : waiting) << "after " << earlier;
    if (key.code == kKeyUp) {
      EXPECT_THAT(serviceNames(host.calls()), ElementsAre("HostActiveCamera", "HostClock"));
    } else {
      EXPECT_THAT(serviceNames(host.calls()), ElementsAre("HostActiveCamera"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, KeyCodeTest,
    ::testing::Values(KeyCase{72, 1, CmdForward}, KeyCase{75, 1, CmdSwingLeft},
                      KeyCase{77, 1, CmdSwingRight}, KeyCase{79, 1, CmdResetDistance},
                      KeyCase{80, 1, CmdBack}, KeyCase{73, 0, CmdNone}, KeyCase{74, 0, CmdNone},
                      KeyCase{76, 0, CmdNone}, KeyCase{78, 0, CmdNone}, KeyCase{13, 0, CmdNone},
                      KeyCase{0, 0, CmdNone}, KeyCase{71, 0, CmdNone}, KeyCase{81, 0, CmdNone},
                      KeyCase{72 + 256, 0, CmdNone}, KeyCase{0x10000 + 80, 0, CmdNone},
                      KeyCase{0xFFFFFFFF, 0, CmdNone}));

// The keys the plug-in must ignore, and what has to stay as it was.
enum class Ignored { NoCurrentInstance, OtherCameraActive };

class IgnoredKeyTest : public KeyTest, public ::testing::WithParamInterface<Ignored> {
protected:
  void stopTakingKeys() {
    if (GetParam() == Ignored::NoCurrentInstance) {
      session.destroy(session.create()); // another instance, created and gone
    } else {
      host.activeCamera = CameraClassCode;
    }
    host.clearCalls();
  }

  void pressIgnored() {
    host.clock = 5000000;
    for (const uint32_t code : {kKeyUp, kKeyLeft, kKeyRight, kKeyEnd, kKeyDown, 73u, 13u}) {
      EXPECT_EQ(session.key(code), 0) << code;
    }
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
  EXPECT_EQ(upAt(1000 + 500000), CmdBack);
}

TEST_P(IgnoredKeyTest, LeaveSwingAngle) {
  session.key(kKeyRight);
  frame();
  stopTakingKeys();
  pressIgnored();
  takeKeysAgain();
  session.key(kKeyRight);
  host.clearCalls();
  frame();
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
  for (const uint32_t active : {0u, uint32_t(CameraClassCode), uint32_t(CameraIdCode) + 1,
                                0x65766F6Du /* "evom" */, 0xFFFFFFFFu}) {
    host.activeCamera = active;
    EXPECT_EQ(session.key(kKeyDown), 0) << active;
  }
  host.activeCamera = CameraIdCode;
  EXPECT_EQ(session.key(kKeyDown), 1);
}

struct UpWindowCase {
  uint32_t lastUp;
  uint32_t now;
  CameraCommand stored;
};

class UpWindowTest : public KeyTest, public ::testing::WithParamInterface<UpWindowCase> {};

TEST_P(UpWindowTest, RestoresForwardStepsOnlyAfterMoreThan500000Units) {
  reverseForwardSteps(GetParam().lastUp);
  EXPECT_EQ(upAt(GetParam().now), GetParam().stored);
  EXPECT_THAT(serviceNames(host.calls()), ElementsAre("HostActiveCamera", "HostClock"));
}

INSTANTIATE_TEST_SUITE_P(
    ElapsedModulo2To32, UpWindowTest,
    ::testing::Values(UpWindowCase{1000, 1000, CmdBack}, UpWindowCase{1000, 501000, CmdBack},
                      UpWindowCase{1000, 501001, CmdForward}, UpWindowCase{0, 500000, CmdBack},
                      UpWindowCase{0, 500001, CmdForward},
                      UpWindowCase{4294967295u, 495, CmdBack},            // 496
                      UpWindowCase{4294967295u, 499999, CmdBack},         // 500000
                      UpWindowCase{4294967295u, 500000, CmdForward},      // 500001
                      UpWindowCase{4294967295u, 4294967294u, CmdForward}, // 4294967295
                      UpWindowCase{600000, 100000, CmdForward},           // 4294467296
                      UpWindowCase{2147483648u, 2147983648u, CmdBack},
                      UpWindowCase{2147483647u, 2147983648u, CmdForward}));

TEST_F(KeyTest, UpStoresTheCommandOfItsOwnTimeTest) {
  reverseForwardSteps(1000);
  EXPECT_EQ(upAt(501001), CmdForward) << "restored by this very key";
  EXPECT_EQ(upAt(501002), CmdForward);
}

TEST_F(KeyTest, LaterOtherKeyResetsForwardCommandButNotTheStoredCommand) {
  reverseForwardSteps(1000);
  EXPECT_EQ(upAt(2000), CmdBack);
  EXPECT_EQ(session.key(73), 0);
  EXPECT_EQ(instance().command, CmdBack) << "still pending";

  const Vec3 workPoint = nextPoint;
  host.clearCalls();
  frame();
  EXPECT_TRUE(
      sameBits(placementArgs(), {workPoint.x, workPoint.y, workPoint.z, measured.angle1 + kHalfTurn,
                                 measured.angle2 + kHalfTurn, 100.0}))
      << "a back step";
  EXPECT_EQ(upAt(3000), CmdForward) << "73 restored forward steps";
}

struct RestoreCase {
  uint32_t code;
  CameraCommand nextUpStores;
};

class ForwardRestoreTest : public KeyTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(ForwardRestoreTest, KeysOtherThanUpAndEndRestoreForwardSteps) {
  reverseForwardSteps(1000);
  session.key(GetParam().code);
  EXPECT_EQ(upAt(1500), GetParam().nextUpStores);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ForwardRestoreTest,
    ::testing::Values(RestoreCase{kKeyLeft, CmdForward}, RestoreCase{kKeyRight, CmdForward},
                      RestoreCase{kKeyDown, CmdForward}, RestoreCase{kKeyEnd, CmdBack},
                      RestoreCase{kKeyUp, CmdBack}, RestoreCase{73, CmdForward},
                      RestoreCase{13, CmdForward}, RestoreCase{0xFFFFFFFF, CmdForward}));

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
  EXPECT_TRUE(sameBits(placementArgs(), swingArgs(GetParam().swing, GetParam().right)));
}

std::vector<uint32_t> repeated(uint32_t code, int times) {
  return std::vector<uint32_t>(static_cast<std::size_t>(times), code);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, SwingAngleTest,
    ::testing::Values(
        SwingCase{"OneRight", {kKeyRight}, 0.20174533f, true},
        SwingCase{"OneLeft", {kKeyLeft}, 0.19825467f, false},
        SwingCase{"TwoRights", {kKeyRight, kKeyRight}, 0.20349066f, true},
        SwingCase{"ThreeRights", repeated(kKeyRight, 3), 0.20523599f, true},
        SwingCase{
            "ThreeRightsThenLeft", {kKeyRight, kKeyRight, kKeyRight, kKeyLeft}, 0.20349066f, false},
        SwingCase{"ResetByUp", {kKeyRight, kKeyRight, kKeyUp, kKeyRight}, 0.20174533f, true},
        SwingCase{"ResetByEnd", {kKeyRight, kKeyRight, kKeyEnd, kKeyRight}, 0.20174533f, true},
        SwingCase{"ResetByDown", {kKeyLeft, kKeyLeft, kKeyDown, kKeyLeft}, 0.19825467f, false},
        SwingCase{"KeptByOtherKey", {kKeyRight, 73, kKeyRight}, 0.20349066f, true},
        SwingCase{"Left114Times", repeated(kKeyLeft, 114), 0x1.0eae7p-10f /* 0.0010325676 */,
                  false},
        SwingCase{"Left115Times", repeated(kKeyLeft, 115),
                  -0x1.75b14p-11f /* -0.00071276166: unbounded, below zero */, false}),
    [](const auto &named) { return std::string(named.param.name); });

TEST_F(KeyTest, LaterKeyOverwritesTheWaitingCommand) {
  session.key(kKeyRight);
  session.key(kKeyDown);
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
  EXPECT_THAT(host.callsTo(HostEntryPolarToPoint), IsEmpty());
}

} // namespace
} // namespace tarvex::test
