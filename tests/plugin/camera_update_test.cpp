/*
 * Checks what the Update callback does each frame against the fixture's scripted geometry. A
 * placing frame calls HostPolarToPoint first; every frame then measures with HostPointToPolar,
 * shows a status line and sets float-rounded angles, in that order. The first frame and the frame
 * after another camera's label was asked for place from the target along the start angles at 1000
 * units, dropping any waiting command. A stored key command places from the previous frame's
 * measurement. Between placements the camera's x and y hold still and only its height follows the
 * target.
 */
#include "camera_fixture.h"
#include "support/float_rounding.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tarvex::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A frame with nothing to place: measure, show the line, set the angles.
const std::vector<std::string> kPlainFrame = {"HostPointToPolar", "HostShowText", "HostSetAngles"};
// A placing frame calls HostPolarToPoint first, then reports as a plain frame does.
const std::vector<std::string> kPlacingFrame = {"HostPolarToPoint", "HostPointToPolar",
                                                "HostShowText", "HostSetAngles"};

class UpdateTest : public ScriptedCameraTest {
protected:
  // A frame into an `out` that already holds something, so every write shows.
  Vec3 frameOverGarbage() {
    // Values no frame produces, so a write to each coordinate shows.
    Vec3 out{-7.0, -8.0, -9.0};
    host::guarded(TARVEX_CALLBACK(session.callbacks(), Update))(slot, &target, startAngles.data(),
                                                                &out);
    return out;
  }

  // The host asks for another camera's label, which makes a fresh placement due.
  void nameAnotherCamera() {
    // Name with a null instance; the tests below show that the next real frame then places fresh.
    char label[16] = "Other";
    host::guarded(TARVEX_CALLBACK(session.callbacks(), Name))(nullptr, label, sizeof(label));
  }

  std::vector<double> freshPlacementArgs() const {
    // The target, the host's start angles and a distance of 1000.
    return {target.x, target.y, target.z, startAngles[0], startAngles[1], 1000.0};
  }

  // What a frame reports for a camera at (x, y) above `target`.
  void expectReport(const Vec3 &out, double x, double y) {
    // The camera keeps its x and y; z is the instance height, 10 as a float widened to double,
    // plus the target's z.
    EXPECT_TRUE(sameBits({out.x, out.y, out.z}, {x, y, double(10.0f) + target.z}));
    const auto measures = host.callsTo(HostEntryPointToPolar);
    ASSERT_EQ(measures.size(), 1u);
    // Distance and angles are measured from the written position to the target.
    EXPECT_TRUE(sameBits(measures[0].args, {out.x, out.y, out.z, target.x, target.y, target.z}));
    const auto texts = host.callsTo(HostEntryShowText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_THAT(texts[0].args, ElementsAre(1.0));
    const auto angles = host.callsTo(HostEntrySetAngles);
    ASSERT_EQ(angles.size(), 1u);
    // The measured angles reach SetAngles rounded to float, with a zero third value.
    EXPECT_TRUE(sameBits(angles[0].args,
                         {roundedToFloat(measured.angle1), roundedToFloat(measured.angle2), 0.0}));
  }

  std::vector<unsigned char> instanceBytes() {
    // Raw bytes, so a write to any field changes the comparison.
    const auto *bytes = reinterpret_cast<const unsigned char *>(&instance());
    return {bytes, bytes + sizeof(CameraInstance)};
  }
};

TEST_F(UpdateTest, FirstFramePlacesCameraAlongStartAngles) {
  slot = session.create();
  host.clearCalls();
  const Vec3 out = frameOverGarbage();

  EXPECT_EQ(serviceNames(host.calls()), kPlacingFrame);
  EXPECT_TRUE(sameBits(placementArgs(), freshPlacementArgs()));
  expectReport(out, nextPoint.x, nextPoint.y);
  // The third call is ShowText; the measured 640 sits right-aligned in a five-character field
  // after the label.
  EXPECT_EQ(host.calls()[2].text, "Tarvex d :   640");
  // Only x and y of the placement are kept in the instance, and the height stays 10.
  EXPECT_EQ(instance().x, nextPoint.x);
  EXPECT_EQ(instance().y, nextPoint.y);
  EXPECT_EQ(instance().height, 10.0f);
  EXPECT_EQ(instance().command, CmdNone);
}

TEST_F(UpdateTest, PlainFrameReportsAgainAndMovesNothing) {
  createPlaced();
  const Vec3 placedAt = nextPoint;
  nextPoint = {1, 2, 3};
  measured = {-2.2, 0.7, 432.1};
  const auto before = instanceBytes();
  for (int repeat = 0; repeat < 3; ++repeat) {
    host.clearCalls();
    const Vec3 out = frameOverGarbage();
    EXPECT_EQ(serviceNames(host.calls()), kPlainFrame);
    expectReport(out, placedAt.x, placedAt.y);
    // New scripted answers change only what is reported; the instance bytes stay as placed.
    EXPECT_EQ(instanceBytes(), before);
  }

  // The working point is still the placement's whole result, z included; the angles are the
  // last frame's.
  session.key(KeyDown);
  host.clearCalls();
  frame();
  // Back steps 100 from the working point, turning each last-measured angle by kHalfTurn.
  EXPECT_TRUE(
      sameBits(placementArgs(), {placedAt.x, placedAt.y, placedAt.z, measured.angle1 + kHalfTurn,
                                 measured.angle2 + kHalfTurn, 100.0}));
}

TEST_F(UpdateTest, CameraFollowsTheTargetsHeightOnly) {
  createPlaced();
  // Far, negative and signed-zero targets change only the reported height, never x and y, and none
  // makes the frame place.
  for (const Vec3 moved : {Vec3{12.5, -40.25, 0.3}, Vec3{-500.0, 7.0, -1e6}, Vec3{0, 0, -0.0},
                           Vec3{1e9, -1e9, 123.456}}) {
    target = moved;
    host.clearCalls();
    const Vec3 out = frameOverGarbage();
    EXPECT_EQ(serviceNames(host.calls()), kPlainFrame);
    expectReport(out, nextPoint.x, nextPoint.y);
  }
}

struct CommandCase {
  const char *name;
  uint32_t key;
  bool fromTarget;  // else from the working point
  double distance;  // NaN: the last measured distance
  double turnFirst; // added to both angles: -1 swing right, +1 swing left, 0 none
  bool halfTurn;
};

class CommandTest : public UpdateTest, public ::testing::WithParamInterface<CommandCase> {};

// The command uses the measurement of the frame before it and the target of its own frame.
TEST_P(CommandTest, IsCarriedOutByTheNextFrame) {
  const CommandCase &command = GetParam();
  createPlaced();
  const Vec3 workPoint = nextPoint;
  const Polar3 previous = measured;
  // The key only stores the command; the next frame carries it out.
  session.key(command.key);
  // turnFirst scales the constant of its own direction: a right swing subtracts
  // kSwingAfterOneRight, a left one adds kSwingAfterOneLeft.
  const double swing =
      command.turnFirst * double(command.turnFirst < 0 ? kSwingAfterOneRight : kSwingAfterOneLeft);

  target = {-3.5, 8.25, -0.7};
  nextPoint = {11.0, -22.0, 33.0};
  measured = {-0.6, 0.45, 250.0};
  host.clearCalls();
  const Vec3 out = frameOverGarbage();

  EXPECT_EQ(serviceNames(host.calls()), kPlacingFrame);
  const Vec3 base = command.fromTarget ? target : workPoint;
  double angle1 = previous.angle1;
  double angle2 = previous.angle2;
  // The expected angles add the swing first and the half turn second, each as a separate double
  // sum.
  if (command.turnFirst != 0) {
    angle1 = angle1 + swing;
    angle2 = angle2 + swing;
  }
  if (command.halfTurn) {
    angle1 = angle1 + kHalfTurn;
    angle2 = angle2 + kHalfTurn;
  }
  // Floating-point addition is not associative; these angles make the opposite order give other
  // bits, otherwise the case could not tell the two orders apart.
  if (command.turnFirst != 0) {
    ASSERT_TRUE(angle1 != (previous.angle1 + kHalfTurn) + swing ||
                angle2 != (previous.angle2 + kHalfTurn) + swing)
        << "the case must tell the orders of the sums apart";
  }
  // Swings keep the distance measured before the command; the other commands use a fixed one.
  const double distance = std::isnan(command.distance) ? previous.distance : command.distance;
  EXPECT_TRUE(sameBits(placementArgs(), {base.x, base.y, base.z, angle1, angle2, distance}));
  expectReport(out, nextPoint.x, nextPoint.y);
  // Carrying out a command uses it up and never changes the height.
  EXPECT_EQ(instance().command, CmdNone);
  EXPECT_EQ(instance().height, 10.0f);

  host.clearCalls();
  frame();
  EXPECT_EQ(serviceNames(host.calls()), kPlainFrame) << "the command is used up";
}

// Back and Forward step 100 from the working point, Back with a half turn; ResetDistance goes to
// 1000 from the target; swings turn around the target at the last distance, with a half turn
// added.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTest,
    ::testing::Values(CommandCase{"Back", KeyDown, false, 100.0, 0, true},
                      CommandCase{"Forward", KeyUp, false, 100.0, 0, false},
                      CommandCase{"ResetDistance", KeyEnd, true, 1000.0, 0, false},
                      CommandCase{"SwingRight", KeyRight, true, kNaN, -1, true},
                      CommandCase{"SwingLeft", KeyLeft, true, kNaN, +1, true}),
    [](const auto &named) { return std::string(named.param.name); });

TEST_F(UpdateTest, StepsChainFromTheWholeLastResult) {
  createPlaced();
  const Vec3 firstStep{-1.25, 2.5, -333.0};
  // Back places here, z included, and that result becomes the working point.
  nextPoint = firstStep;
  session.key(KeyDown);
  frame();
  session.key(KeyUp);
  host.clearCalls();
  frame();
  // Forward then starts from all three coordinates of that result, with no half turn.
  EXPECT_TRUE(sameBits(placementArgs(), {firstStep.x, firstStep.y, firstStep.z, measured.angle1,
                                         measured.angle2, 100.0}));
}

struct NearLimitCase {
  double distance;
  CameraCommand nextUpStores;
};

class NearLimitTest : public UpdateTest, public ::testing::WithParamInterface<NearLimitCase> {};

// A forward step goes ahead either way, but when the distance measured was not at least 100 (NaN
// fails that comparison too) the next Up stores Back instead of Forward.
TEST_P(NearLimitTest, ForwardStepFromBelow100ReversesLaterUpKeys) {
  measured.distance = GetParam().distance;
  createPlaced();
  const Vec3 workPoint = nextPoint;
  EXPECT_EQ(upAt(1000), CmdForward);
  host.clearCalls();
  frame();
  EXPECT_TRUE(sameBits(placementArgs(), {workPoint.x, workPoint.y, workPoint.z, measured.angle1,
                                         measured.angle2, 100.0}))
      << "the step is taken either way";
  EXPECT_EQ(upAt(1001), GetParam().nextUpStores);
}

// Neighbours of 100 on each side, both NaN signs and both infinities pin down the comparison.
INSTANTIATE_TEST_SUITE_P(
    Distances, NearLimitTest,
    ::testing::Values(NearLimitCase{100.0, CmdForward}, NearLimitCase{99.5, CmdBack},
                      NearLimitCase{kNaN, CmdBack}, NearLimitCase{-kNaN, CmdBack},
                      NearLimitCase{std::nextafter(100.0, 0.0), CmdBack},
                      NearLimitCase{std::nextafter(100.0, 200.0), CmdForward},
                      NearLimitCase{0.0, CmdBack}, NearLimitCase{-250.0, CmdBack},
                      NearLimitCase{kInfinity, CmdForward}, NearLimitCase{-kInfinity, CmdBack},
                      NearLimitCase{1000.0, CmdForward}));

struct StatusCase {
  double distance;
  const char *text;
};

class StatusLineTest : public UpdateTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusLineTest, ShowsTheTruncatedDistance) {
  slot = session.create();
  measured.distance = -2147483648.0; // the widest line first, so a misplaced terminator shows
  frame();
  measured.distance = GetParam().distance;
  host.clearCalls();
  frame();
  const auto texts = host.callsTo(HostEntryShowText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, GetParam().text);
  // The pointer passed to ShowText still reads the text after the call returns, so the line lives
  // in storage the plug-in keeps.
  EXPECT_STREQ(static_cast<const char *>(texts[0].address), GetParam().text)
      << "still there after the call";
}

// The distance is cut toward zero (42.9 gives 42, -0.99 gives 0), right-aligned in five characters
// and widened as needed, clamped to the 32-bit signed range; NaN of either sign shows as nan.
INSTANTIATE_TEST_SUITE_P(
    Distances, StatusLineTest,
    ::testing::Values(
        StatusCase{42.9, "Tarvex d :    42"}, StatusCase{0.99, "Tarvex d :     0"},
        StatusCase{12345.6, "Tarvex d : 12345"}, StatusCase{123456.0, "Tarvex d : 123456"},
        StatusCase{99999.99, "Tarvex d : 99999"}, StatusCase{0.0, "Tarvex d :     0"},
        StatusCase{9.99, "Tarvex d :     9"}, StatusCase{10.0, "Tarvex d :    10"},
        StatusCase{999.0, "Tarvex d :   999"}, StatusCase{1000.0, "Tarvex d :  1000"},
        StatusCase{100000.0, "Tarvex d : 100000"}, StatusCase{-10000.0, "Tarvex d : -10000"},
        StatusCase{-0.0, "Tarvex d :     0"}, StatusCase{-0.99, "Tarvex d :     0"},
        StatusCase{-42.9, "Tarvex d :   -42"}, StatusCase{-1234.5, "Tarvex d : -1234"},
        StatusCase{-12345.0, "Tarvex d : -12345"},
        StatusCase{2147483646.99, "Tarvex d : 2147483646"},
        StatusCase{2147483647.0, "Tarvex d : 2147483647"},
        StatusCase{2147483648.0, "Tarvex d : 2147483647"},
        StatusCase{1e300, "Tarvex d : 2147483647"}, StatusCase{kInfinity, "Tarvex d : 2147483647"},
        StatusCase{-2147483647.99, "Tarvex d : -2147483647"},
        StatusCase{-2147483648.0, "Tarvex d : -2147483648"},
        StatusCase{-2147483648.5, "Tarvex d : -2147483648"},
        StatusCase{-1e300, "Tarvex d : -2147483648"},
        StatusCase{-kInfinity, "Tarvex d : -2147483648"}, StatusCase{kNaN, "Tarvex d :   nan"},
        StatusCase{-kNaN, "Tarvex d :   nan"}));

TEST_F(UpdateTest, StatusTextStaysInPlaceUntilTheNextFrame) {
  measured.distance = 42.9;
  createPlaced();
  host.clearCalls();
  frame();
  // The buffer the first frame showed.
  const char *shown = static_cast<const char *>(host.callsTo(HostEntryShowText).at(0).address);

  // A key and a label request between frames must leave the shown text alone.
  session.key(KeyRight);
  char label[16] = "";
  host::guarded(TARVEX_CALLBACK(session.callbacks(), Name))(nullptr, label, sizeof(label));
  EXPECT_STREQ(shown, "Tarvex d :    42");

  measured.distance = 7.0;
  host.clearCalls();
  frame();
  // The next frame rewrites the same buffer in place.
  EXPECT_EQ(host.callsTo(HostEntryShowText).at(0).address, shown) << "module storage";
  EXPECT_STREQ(shown, "Tarvex d :     7");
}

TEST_F(UpdateTest, AnglesAreReportedAsFloats) {
  createPlaced();
  const double floatMax = std::numeric_limits<float>::max();
  // NaN, infinities, a value too small for float and float's largest magnitudes check the rounding
  // at its edges.
  for (const Polar3 angles :
       {Polar3{-0.0, 0.0, 1}, Polar3{kNaN, kInfinity, 1}, Polar3{1e-50, -kInfinity, 1},
        Polar3{floatMax, -floatMax, 1}, Polar3{0.1, -3.1415926, 1}}) {
    measured = angles;
    host.clearCalls();
    frame();
    EXPECT_TRUE(sameBits(host.callsTo(HostEntrySetAngles).at(0).args,
                         {roundedToFloat(angles.angle1), roundedToFloat(angles.angle2), 0.0}));
  }
}

TEST_F(UpdateTest, EmptySlotWritesNothingAndCallsNothing) {
  createPlaced();
  nameAnotherCamera();
  session.key(KeyDown);
  host.clearCalls();

  InstanceSlot empty = nullptr;
  Vec3 out{-7.0, -8.0, -9.0};
  host::guarded(TARVEX_CALLBACK(session.callbacks(), Update))(&empty, &target, startAngles.data(),
                                                              &out);
  EXPECT_TRUE(sameBits({out.x, out.y, out.z}, {-7.0, -8.0, -9.0}));
  EXPECT_THAT(host.calls(), IsEmpty());

  // The empty-slot frame does not spend the placement made due by the label request, and that
  // placement overrides the stored Back.
  frame();
  EXPECT_TRUE(sameBits(placementArgs(), freshPlacementArgs())) << "the placement is still due";
}

TEST_F(UpdateTest, NeverPlacedInstanceIsPlacedOnItsFirstFrame) {
  createPlaced();
  InstanceSlot *first = slot;
  // A second instance becomes current and gets SwingLeft before it has ever been placed.
  slot = session.create();
  session.key(KeyLeft);
  ASSERT_EQ(instance().command, CmdSwingLeft);
  nextPoint = {5.5, 6.5, 7.5};
  host.clearCalls();
  const Vec3 out = frameOverGarbage();

  EXPECT_EQ(serviceNames(host.calls()), kPlacingFrame);
  // Its first frame places fresh, ignoring the swing.
  EXPECT_TRUE(sameBits(placementArgs(), freshPlacementArgs()));
  expectReport(out, 5.5, 6.5);
  EXPECT_EQ(instance().command, CmdNone) << "the command waiting was dropped";

  // Neither the new instance nor the older one has a placement still due afterwards.
  for (InstanceSlot *placed : {slot, first}) {
    slot = placed;
    host.clearCalls();
    frame();
    EXPECT_EQ(serviceNames(host.calls()), kPlainFrame) << "no placement left pending";
  }
}

TEST_F(UpdateTest, PendingPlacementDropsTheWaitingCommand) {
  createPlaced();
  nameAnotherCamera();
  session.key(KeyLeft);
  host.clearCalls();
  // The due placement wins over the stored SwingLeft and discards it.
  frame();
  EXPECT_EQ(serviceNames(host.calls()), kPlacingFrame);
  EXPECT_TRUE(sameBits(placementArgs(), freshPlacementArgs()));
  EXPECT_EQ(instance().command, CmdNone);

  host.clearCalls();
  frame();
  EXPECT_EQ(serviceNames(host.calls()), kPlainFrame);
}

TEST_F(UpdateTest, FramesAllocateNothing) {
  createPlaced();
  const std::size_t allocations = host.allocations();
  // Command frames and plain frames alike neither allocate nor free; the one live block is the
  // placed instance's.
  for (const uint32_t code : {KeyUp, KeyUp, KeyDown, KeyLeft, KeyRight, KeyEnd, KeyPageUp}) {
    session.key(code);
    frame();
    frame();
  }
  EXPECT_EQ(host.allocations(), allocations);
  EXPECT_THAT(host.callsTo(HostEntryAlloc), IsEmpty());
  EXPECT_THAT(host.callsTo(HostEntryFree), IsEmpty());
  EXPECT_EQ(host.liveBlocks(), 1u);
}

} // namespace
} // namespace tarvex::test
