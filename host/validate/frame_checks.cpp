// Checks of what every frame reports: the status line, how long its text stays valid, and that an
// update allocates nothing.
#include "host/validate/check_bodies.h"
#include "host/validate/check_fixture.h"
#include "host/validate/check_verdict.h"
#include "host/validate/plugin_heap.h"

#include <limits>
#include <stdexcept>

namespace tarvex::validate {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// A distance forced into a frame, and the status line the reference model must produce for it.
struct StatusCase {
  double distance;
  const char *line;
};

// The cases cover truncation toward zero (42.9 gives 42, -42.9 gives -42) and right alignment to
// five places. They cover clamping at the int32 limits (2147483648.0, 1e300 and infinity all give
// 2147483647) and NaN of either sign, shown as nan.
constexpr StatusCase kStatusCases[] = {
    {42.9, "Tarvex d :    42"},
    {0.99, "Tarvex d :     0"},
    {12345.6, "Tarvex d : 12345"},
    {123456.0, "Tarvex d : 123456"},
    {0.0, "Tarvex d :     0"},
    {-0.0, "Tarvex d :     0"},
    {-42.9, "Tarvex d :   -42"},
    {99999.9, "Tarvex d : 99999"},
    {2147483646.9, "Tarvex d : 2147483646"},
    {2147483647.0, "Tarvex d : 2147483647"},
    {2147483648.0, "Tarvex d : 2147483647"},
    {1e300, "Tarvex d : 2147483647"},
    {kInfinity, "Tarvex d : 2147483647"},
    {-2147483647.9, "Tarvex d : -2147483647"},
    {-2147483648.0, "Tarvex d : -2147483648"},
    {-2147483649.5, "Tarvex d : -2147483648"},
    {-1e300, "Tarvex d : -2147483648"},
    {-kInfinity, "Tarvex d : -2147483648"},
    {kNotANumber, "Tarvex d :   nan"},
    {-kNotANumber, "Tarvex d :   nan"},
};

// Measured angles the status frame must pass on as floats: tiny, huge, beyond the float range.
constexpr double kAngleCases[] = {
    1e-50, -3.4028234663852886e38, 3.4028235677973366e38, 1e300, -kInfinity, kNotANumber};

// Overwrites the stack below the caller, where the frames of the last call into the plug-in were.
[[gnu::noinline]] void reuseStack() {
  // Volatile so the writes are not optimised away; 64 KiB of 0x7E bytes replace whatever the
  // plug-in's frames left.
  volatile unsigned char junk[1 << 16];
  for (auto &byte : junk) {
    byte = 0x7E;
  }
}

// 17 significant digits are enough to tell any two doubles apart in the context text.
std::string described(double value) {
  char text[40];
  std::snprintf(text, sizeof(text), "%.17g", value);
  return text;
}

} // namespace

std::string checkStatus(const CheckOptions &options) {
  Flight flight(options.plugin);
  InstanceSlot *slot = flight.plugin.create();
  flight.frame(slot);
  for (const StatusCase &status : kStatusCases) {
    // A mismatch here lies in the validator's own model, not in the plug-in, so it throws
    // logic_error instead of a Breach.
    if (statusLine(status.distance) != status.line) {
      throw std::logic_error("the reference model shows " + statusLine(status.distance) +
                             " for the distance " + described(status.distance));
    }
    flight.plugin.setContext("a measured distance of " + described(status.distance));
    flight.host.forced.distance = status.distance;
    flight.frame(slot);
  }
  // Clears the forced distance so the angle cases run with an unforced distance.
  flight.host.forced.distance.reset();
  for (const double angle : kAngleCases) {
    flight.plugin.setContext("measured angles of " + described(angle));
    flight.host.forced.angle1 = angle;
    flight.host.forced.angle2 = -angle;
    flight.frame(slot);
  }
  return {};
}

std::string checkStatusLifetime(const CheckOptions &options) {
  Flight flight(options.plugin);
  CheckedPlugin &plugin = flight.plugin;
  InstanceSlot *slot = plugin.create();
  // Each round lets the frame show its text, then overwrites the stack and checks that the shown
  // text is unchanged. It then runs key, query, label, create, destroy and an empty-slot update
  // before the next distance.
  for (const double distance : {1000.0, 42.9, 123456.0, kNotANumber, 1e300}) {
    plugin.setContext("a measured distance of " + described(distance));
    flight.host.forced.distance = distance;
    flight.frame(slot);
    reuseStack();
    plugin.expectShownTextIntact("once the stack was reused after the call");
    plugin.key(KeyLeft);
    plugin.query();
    plugin.label("Move View", 10);
    plugin.destroy(plugin.create());
    slot = plugin.create();
    plugin.update(plugin.emptySlot(), kTarget, kStartAngles);
  }
  return {};
}

std::string checkUpdateAllocation(const CheckOptions &options) {
  Flight flight(options.plugin);
  CheckedPlugin &plugin = flight.plugin;
  InstanceSlot *slot = plugin.create();
  for (int round = 0; round < 20; ++round) {
    plugin.setContext("round " + std::to_string(round + 1));
    flight.frame(slot);
    for (const uint32_t code : {KeyUp, KeyDown, KeyEnd, KeyRight, KeyLeft}) {
      flight.standIn().clock += 100000;
      plugin.key(code);
      flight.frame(slot);
    }
    plugin.label("", 12);
    flight.frame(slot);
    flight.frame(plugin.emptySlot());
  }
  // Passing with a warning means only HostAlloc calls were watched for allocation.
  return pluginHeapVisible()
             ? std::string()
             : std::string(kWarningMark) + "heap not visible in this build, HostAlloc only";
}

} // namespace tarvex::validate
