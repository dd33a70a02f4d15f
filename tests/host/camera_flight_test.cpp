/*
 * Drives the plug-in through host::CameraFlight, which loads the library, sends key codes frame by
 * frame and records each frame as a FrameRecord. Frame 0 is the placement before any key, so n
 * keys at one frame per key give n + 1 frames. fly() parses a key script, flies it and returns the
 * recorded frames. The tests cover the frame sink, the placed first frame, a fixed script checked
 * against CSV rows, clock stepping with 32-bit wraparound, frames per key, the Up-near-target back
 * step, target drift, and host::impliedSwingAngle.
 */
#include "host/flight/flight.h"
#include "host/flight/key_script.h"
#include "host/loader/plugin_location.h"

#include "fixed_script_frames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tarvex::test {
namespace {

using host::CameraFlight;
using host::FlightSettings;
using host::FrameRecord;
using ::testing::HasSubstr;

// No sink is given, so frames() holds every recorded frame.
std::vector<FrameRecord> fly(const std::string &script, FlightSettings settings = {}) {
  CameraFlight flight(host::defaultPluginPath(), settings);
  host::flyKeyScript(flight, host::parseKeyScript(script));
  return flight.frames();
}

// With these start angles the placed camera sits 1000 units along +x from the target, 10 units
// above it.
FlightSettings lookingAlongX() {
  FlightSettings settings;
  settings.startAngles = {0.0, 0.0};
  return settings;
}

// Horizontal direction of a move, against the direction from the old position to the target.
double towardTarget(const FrameRecord &before, const FrameRecord &after) {
  // A dot product: positive when the move has a part toward the target, negative when it goes
  // away. Camera (1000,0), target (0,0), move to (900,0): (-100)·(-1000) = 100000 > 0.
  const double moveX = after.camera.x - before.camera.x, moveY = after.camera.y - before.camera.y;
  const double toX = before.target.x - before.camera.x, toY = before.target.y - before.camera.y;
  return moveX * toX + moveY * toY;
}

TEST(CameraFlight, WithASinkHandsOverEveryFrameAndKeepsOnlyTheLast) {
  std::vector<int> handedOver;
  // With a sink every frame is passed to it and the flight keeps only the last one.
  CameraFlight flight(
      host::defaultPluginPath(), lookingAlongX(),
      [&handedOver](const FrameRecord &frame) { handedOver.push_back(frame.frame); });
  const auto script = host::parseKeyScript("up*3 down");
  host::flyKeyScript(flight, script);
  EXPECT_EQ(handedOver, (std::vector<int>{0, 1, 2, 3, 4}));
  ASSERT_EQ(flight.frames().size(), 1u);
  EXPECT_EQ(flight.frames().back().frame, 4);
  EXPECT_EQ(flight.frameCount(), 5);
  // Four keys at 1000 frames each give 4000; the placement frame is not counted.
  EXPECT_EQ(host::scriptedFrames(script, 1000), 4000u);
}

TEST(CameraFlight, AsksTheLabelAndRecordsWhatEachFrameReported) {
  CameraFlight flight(host::defaultPluginPath(), lookingAlongX());
  EXPECT_EQ(flight.label(), "Move View");
  const FrameRecord &placed = flight.frame();
  EXPECT_EQ(placed.frame, 0);
  EXPECT_FALSE(placed.key);
  EXPECT_NEAR(placed.camera.x, 1000.0, 1e-9);
  EXPECT_NEAR(placed.camera.y, 0.0, 1e-9);
  EXPECT_DOUBLE_EQ(placed.camera.z, 10.0);
  // The status line shows the distance 1000.05 as the whole number 1000.
  EXPECT_EQ(placed.status, "Tarvex d :  1000");
  ASSERT_TRUE(placed.angles);
  // fabs because pi and -pi are the same heading.
  EXPECT_FLOAT_EQ(std::fabs((*placed.angles)[0]), float(std::numbers::pi));
  // The camera is 10 units above the target, so it looks down by asin(10 / 1000.05).
  EXPECT_FLOAT_EQ((*placed.angles)[1], float(-std::asin(10.0 / std::hypot(1000.0, 10.0))));
  EXPECT_NEAR(placed.distance(), std::hypot(1000.0, 10.0), 1e-9);

  // Key 13 is refused: the frame still counts, and the status line stays as it was.
  const FrameRecord &refused = flight.frame(13);
  EXPECT_EQ(refused.frame, 1);
  EXPECT_EQ(refused.key, 13u);
  EXPECT_FALSE(refused.taken);
  EXPECT_EQ(refused.status, "Tarvex d :  1000");
}

struct ExpectedFrame {
  int frame = 0;
  std::string key; // as the key script names it; "-" for none
  std::optional<uint32_t> code;
  bool taken = false;
  double x = 0.0;
  double y = 0.0;
  std::string status;
};

// Skips the header and blank lines, then splits each row on commas into frame, key name, code,
// taken, x, y and status. A wrong field count fails an expectation, but resize(7) pads or trims so
// parsing goes on; an empty code column leaves code empty, meaning no key.
std::vector<ExpectedFrame> fixedScriptFrames() {
  std::vector<ExpectedFrame> frames;
  std::istringstream csv(kFixedScriptFramesCsv);
  std::string line;
  std::getline(csv, line); // the column names
  while (std::getline(csv, line)) {
    if (line.empty()) {
      continue;
    }
    std::vector<std::string> fields;
    std::istringstream columns(line);
    for (std::string field; std::getline(columns, field, ',');) {
      fields.push_back(field);
    }
    EXPECT_EQ(fields.size(), 7u) << line;
    fields.resize(7);
    ExpectedFrame frame;
    frame.frame = std::stoi(fields[0]);
    frame.key = fields[1];
    if (!fields[2].empty()) {
      frame.code = static_cast<uint32_t>(std::stoul(fields[2]));
    }
    frame.taken = fields[3] == "1";
    frame.x = std::stod(fields[4]);
    frame.y = std::stod(fields[5]);
    frame.status = fields[6];
    frames.push_back(frame);
  }
  return frames;
}

TEST(FlyKeyScript, RecordsPositionsAndStatusLinesOfAFixedScript) {
  const std::vector<ExpectedFrame> expected = fixedScriptFrames();
  // Row 0 is the placement and rows 1 to 7 are one key each.
  ASSERT_EQ(expected.size(), 8u);
  std::string script;
  // Starts at 1 because row 0 names no key ("-").
  for (std::size_t index = 1; index < expected.size(); ++index) {
    script += expected[index].key + " ";
  }
  const auto frames = fly(script, lookingAlongX());
  ASSERT_EQ(frames.size(), expected.size());
  for (const ExpectedFrame &want : expected) {
    const FrameRecord &got = frames[want.frame];
    SCOPED_TRACE("frame " + std::to_string(want.frame));
    EXPECT_EQ(got.frame, want.frame);
    EXPECT_EQ(got.key, want.code);
    EXPECT_EQ(got.taken, want.taken);
    EXPECT_NEAR(got.camera.x, want.x, 0.001);
    EXPECT_NEAR(got.camera.y, want.y, 0.001);
    EXPECT_DOUBLE_EQ(got.camera.z, 10.0);
    EXPECT_EQ(got.status, want.status);
  }
}

TEST(FlyKeyScript, SendsEachKeyAClockStepAfterThePreviousOne) {
  FlightSettings settings;
  // Two steps already overflow uint32_t: 8000000000 − 4294967296 = 3705032704, the third expected
  // clock.
  settings.clockStep = 4000000000u;
  const auto frames = fly("up end left", settings);
  const uint32_t clocks[] = {0, 4000000000u, 3705032704u, 3410065408u}; // wrapping at 2^32
  for (std::size_t index = 0; index < frames.size(); ++index) {
    EXPECT_EQ(frames[index].clock, clocks[index]) << "frame " << index;
  }
}

TEST(FlyKeyScript, RunsTheGivenFramesAfterEachKeyAndSendsTheKeyOnlyOnce) {
  FlightSettings settings = lookingAlongX();
  settings.framesPerKey = 3;
  // Frame 0, then Up at frame 1 with keyless frames 2 and 3, then raw code 13 at frame 4 with
  // frames 5 and 6: seven frames.
  const auto frames = fly("up #13", settings);
  ASSERT_EQ(frames.size(), 7u);
  for (const FrameRecord &frame : frames) {
    const bool keyed = frame.frame == 1 || frame.frame == 4;
    EXPECT_EQ(frame.key.has_value(), keyed) << "frame " << frame.frame;
  }
  EXPECT_EQ(frames[1].key, uint32_t(KeyUp));
  EXPECT_EQ(frames[4].key, 13u);
  EXPECT_EQ(frames[3].camera.x, frames[1].camera.x) << "a frame without a key moves nothing";
  EXPECT_EQ(frames[3].clock, frames[1].clock) << "the clock only moves before a key";
}

// Up near the target turns into back steps while Up keys come within the plug-in's window of
// 500000 clock units; a longer clock step undoes that before every key.
TEST(FlyKeyScript, ClockStepDecidesWhetherUpNearTheTargetStepsBack) {
  // 500000 still steps back and 500001 does not, so a key arriving exactly at the window's edge
  // counts as inside it.
  for (const auto &[clockStep, stepsBack] :
       {std::pair{100000u, true}, std::pair{500000u, true}, std::pair{500001u, false}}) {
    FlightSettings settings;
    settings.clockStep = clockStep;
    const auto frames = fly("up*12", settings);
    SCOPED_TRACE("clock step " + std::to_string(clockStep));
    EXPECT_LT(frames[9].distance(), 100.0) << "frame 10 steps from within 100 units";
    EXPECT_GT(towardTarget(frames[9], frames[10]), 0.0) << "that step still goes forward";
    // Only the twelfth Up, at frame 11, turns back, and only while keys arrive within the window.
    EXPECT_EQ(towardTarget(frames[10], frames[11]) < 0.0, stepsBack);
    EXPECT_EQ(frames[11].distance() > 100.0, stepsBack);
  }
}

TEST(FlyKeyScript, TargetHeightDriftsEveryFrameAndTheCameraFollows) {
  FlightSettings settings = lookingAlongX();
  settings.target = {5.0, -7.0, 100.0};
  // Each frame lowers the target by 2.5, so frame 4 has the target at 100 − 10 = 90 and the camera
  // at 100.
  settings.targetDrift = -2.5;
  settings.framesPerKey = 2;
  const auto frames = fly("#13 #13", settings);
  ASSERT_EQ(frames.size(), 5u);
  for (const FrameRecord &frame : frames) {
    EXPECT_DOUBLE_EQ(frame.target.z, 100.0 - 2.5 * frame.frame);
    EXPECT_DOUBLE_EQ(frame.camera.z, frame.target.z + 10.0);
    EXPECT_DOUBLE_EQ(frame.target.x, 5.0);
    // x stays at target x + 1000 and y at target y, so only the height follows the drift.
    EXPECT_DOUBLE_EQ(frame.camera.x, 1005.0);
    EXPECT_DOUBLE_EQ(frame.camera.y, -7.0);
  }
}

TEST(ImpliedSwingAngle, IsTheTurnOfTheFirstAngleForSwingsOnly) {
  const auto frames = fly("right right right left up left #75", lookingAlongX());
  constexpr float kStep = 0.0017453292f;
  // The expected turn starts at 0.2, gains kStep with each Right and loses one with each Left. The
  // Up at frame 5 gives none, and the run starts again at 0.2 after it.
  const std::pair<int, std::optional<float>> expected[] = {
      {1, 0.2f + kStep},
      {2, 0.2f + kStep + kStep},
      {3, 0.2f + kStep + kStep + kStep},
      {4, 0.2f + kStep + kStep + kStep - kStep},
      {5, std::nullopt},
      {6, 0.2f - kStep},
      {7, 0.2f - kStep - kStep}}; // a raw 75 is the Left key
  for (const auto &[frame, swing] : expected) {
    // Each frame is compared with the one before it.
    const auto implied = host::impliedSwingAngle(frames[frame - 1], frames[frame]);
    ASSERT_EQ(implied.has_value(), swing.has_value()) << "frame " << frame;
    if (swing) {
      EXPECT_NEAR(*implied, *swing, 2e-6) << "frame " << frame;
    }
  }
  EXPECT_FALSE(host::impliedSwingAngle(frames[0], frames[0])) << "no key, no swing";
}

TEST(ImpliedSwingAngle, NoneForASwingKeyThePluginRefused) {
  FrameRecord before, after;
  // For Right the turn is how far the first angle fell: 1.0 to 0.75 gives 0.25.
  before.angles = after.angles = std::array<float, 2>{1.0f, 0.0f};
  after.key = KeyRight;
  after.taken = false;
  // A refused key gives no swing, even though Right is a swing key.
  EXPECT_FALSE(host::impliedSwingAngle(before, after));
  after.taken = true;
  (*after.angles)[0] = 1.0f - 0.25f;
  ASSERT_TRUE(host::impliedSwingAngle(before, after));
  EXPECT_NEAR(*host::impliedSwingAngle(before, after), 0.25, 1e-6);
}

TEST(ImpliedSwingAngle, AcrossTheHalfTurnOfTheAngles) {
  FrameRecord before, after;
  before.angles = std::array<float, 2>{3.1f, 0.0f};
  after.angles = std::array<float, 2>{-3.1f, 0.0f}; // turned left by 2 pi - 6.2
  after.key = KeyLeft;
  after.taken = true;
  // The plain difference, −3.1 − 3.1 = −6.2, crosses the ±pi seam, so the turn reported is the
  // short way round, about 0.083.
  ASSERT_TRUE(host::impliedSwingAngle(before, after));
  EXPECT_NEAR(*host::impliedSwingAngle(before, after), 2.0 * std::numbers::pi - 6.2, 1e-6);
}

TEST(CameraFlight, AMissingPluginFileIsNamed) {
  try {
    // The constructor throws, and its message quotes the missing path.
    CameraFlight flight("no/such/Tarvex_v1.0.so", FlightSettings{});
    FAIL() << "loaded a missing file";
  } catch (const std::exception &error) {
    EXPECT_THAT(error.what(), HasSubstr("'no/such/Tarvex_v1.0.so' does not exist"));
  }
}

} // namespace
} // namespace tarvex::test
