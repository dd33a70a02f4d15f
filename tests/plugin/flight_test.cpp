// One flight with the stand-in host's own geometry: what a user sees on the screen.
#include "camera_fixture.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace tarvex::test {
namespace {

// Angle from b to a, in (-pi, pi].
double turn(double a, double b) { return std::remainder(a - b, 2 * std::numbers::pi); }

class FlightTest : public PluginTest {
protected:
  struct View {
    Vec3 camera;
    double distance; // to the target
    double bearing;  // of the camera, seen from the target
    std::string status;
  };

  View frame() {
    host.clearCalls();
    const Vec3 camera = session.update(slot, target, startAngles);
    const double dx = camera.x - target.x;
    const double dy = camera.y - target.y;
    const double dz = camera.z - target.z;
    return {camera, std::sqrt(dx * dx + dy * dy + dz * dz), std::atan2(dy, dx),
            host.callsTo(HostEntryShowText).at(0).text};
  }

  // A key shortly after the one before, then the frame that carries it out.
  View press(uint32_t code, uint32_t pause = 100000) {
    host.clock += pause;
    EXPECT_EQ(session.key(code), 1);
    return frame();
  }

  static std::string statusFor(int distance) {
    char text[32];
    std::snprintf(text, sizeof(text), "Tarvex d : %5d", distance);
    return text;
  }

  const Vec3 target{250.0, -120.0, 35.0};
  const std::array<double, 2> startAngles{0.4, 0.0};
  InstanceSlot *slot = session.create();
};

TEST_F(FlightTest, ApproachReverseBackOffResetAndSwing) {
  View view = frame();
  EXPECT_EQ(view.camera.z, target.z + 10.0);
  EXPECT_NEAR(view.distance, 1000.0, 0.1);
  EXPECT_NEAR(view.bearing, 0.4, 1e-12);
  EXPECT_EQ(view.status, "Tarvex d :  1000");

  // Up steps approach the target by 100 units, on a straight line.
  for (int step = 1; step <= 9; ++step) {
    SCOPED_TRACE(step);
    view = press(KeyUp);
    EXPECT_NEAR(view.distance, 1000.0 - 100.0 * step, 1.0);
    EXPECT_EQ(view.status, statusFor(1000 - 100 * step));
    EXPECT_NEAR(view.bearing, 0.4, 1e-9);
    EXPECT_EQ(view.camera.z, target.z + 10.0) << "always 10 above the target";
  }

  // The step that first comes within 100 units is a plain step; so is the next one, taken from
  // within 100 units, which carries the camera past the target.
  view = press(KeyUp);
  EXPECT_LT(view.distance, 100.0);
  EXPECT_NEAR(view.bearing, 0.4, 1e-9);
  view = press(KeyUp);
  EXPECT_LT(view.distance, 100.0);
  EXPECT_NEAR(std::fabs(turn(view.bearing, 0.4)), std::numbers::pi, 1e-6) << "past the target";
  const double farSide = view.bearing;

  // From then on Up backs off while the keys come quickly...
  double before = view.distance;
  for (int step = 0; step < 2; ++step) {
    view = press(KeyUp);
    EXPECT_GT(view.distance, before + 50.0);
    EXPECT_NEAR(view.bearing, farSide, 1e-6); // the short half turn drifts a little
    before = view.distance;
  }
  // ...and approaches again after a pause longer than the window.
  view = press(KeyUp, 500001);
  EXPECT_NEAR(view.distance, before - 100.0, 1.0);

  // Down backs off by 100 units.
  for (int step = 0; step < 2; ++step) {
    before = view.distance;
    view = press(KeyDown);
    EXPECT_NEAR(view.distance, before + 100.0, 2.0);
    EXPECT_NEAR(view.bearing, farSide, 1e-6); // the short half turn drifts a little
  }

  // End puts the camera 1000 units out along the line it looked along: beyond the target.
  view = press(KeyEnd);
  EXPECT_NEAR(view.distance, 1000.0, 1.0);
  EXPECT_NEAR(view.bearing, 0.4, 1e-6);

  // Swings turn the camera around the target, keeping roughly its distance.
  before = view.distance;
  view = press(KeyRight);
  EXPECT_NEAR(turn(view.bearing, 0.4), -kSwingAfterOneRight, 1e-6) << "clockwise";
  EXPECT_NEAR(view.distance, before, 0.03 * before);
  const double afterRight = view.bearing;
  before = view.distance;
  view = press(KeyLeft);
  EXPECT_NEAR(turn(view.bearing, afterRight), 0.2, 1e-6) << "counter-clockwise";
  EXPECT_NEAR(view.distance, before, 0.03 * before);
  EXPECT_EQ(view.camera.z, target.z + 10.0);
}

} // namespace
} // namespace tarvex::test
