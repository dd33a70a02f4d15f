// Checks of the navigation rules: placement, the keys, the commands and the reversal near the
// target, each call compared with the reference model.
#include "host/validate/check_bodies.h"
#include "host/validate/check_fixture.h"

#include <initializer_list>
#include <limits>

namespace tarvex::validate {
namespace {

// Code 13 has no key rule in the model, so while an instance is current it restores CmdForward and
// stores nothing.
constexpr uint32_t kOtherKey = 13;
// Equals the model's Up window: an Up key more than this many clock ticks after the previous one
// restores CmdForward.
constexpr uint32_t kWindow = 500000;
// The model treats a not-a-number distance as near, so it reverses like 99.5 does.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// Leaves forwardCommand at CmdBack with the last Up key at `clock`: a forward step taken from
// 99.5 units away.
void reverseAt(Flight &flight, InstanceSlot *slot, uint32_t clock) {
  // Code 13 restores CmdForward; the first frame measures 99.5, the Up key stores CmdForward, and
  // the second frame steps forward and, finding 99.5 below 100, sets forwardCommand to CmdBack.
  flight.plugin.key(kOtherKey);
  flight.host.forced.distance = 99.5;
  flight.frame(slot);
  flight.upAt(clock);
  flight.frame(slot);
}

} // namespace

std::string checkPlacement(const CheckOptions &options) {
  Flight flight(options.plugin);
  CheckedPlugin &plugin = flight.plugin;
  host::StandInHost &standIn = flight.standIn();

  plugin.setContext("the first update");
  InstanceSlot *first = plugin.create();
  flight.frame(first);
  plugin.setContext("an update with no command");
  flight.frame(first);
  plugin.setContext("the target's height changing");
  // Only the written height follows the target's z; no fresh placement is made.
  plugin.update(first, {kTarget.x, kTarget.y, kTarget.z + 55.5}, kStartAngles);
  plugin.update(first, {kTarget.x, kTarget.y, -1e6}, kStartAngles);

  plugin.setContext("a label asking for a placement while a command is pending");
  // Left stores a swing, but the label's pending placement wins at the next update, which places
  // afresh from the new start angles and drops the stored command.
  plugin.key(KeyLeft);
  plugin.label("", 16);
  plugin.update(first, kTarget, {-1.5, 0.5});
  flight.frame(first);

  plugin.setContext("a label while placements are held back");
  // With placements held back, the label leaves the CmdBack from the Down key pending, so the
  // frame carries out the back step.
  standIn.resetBlocked = 1;
  plugin.key(KeyDown);
  plugin.label("", 16);
  flight.frame(first);
  standIn.resetBlocked = 0;

  plugin.setContext("an instance created after the last placement");
  // The new instance becomes current, so End goes to it; it has never been placed, so its first
  // update places it afresh even with no placement pending.
  InstanceSlot *second = plugin.create();
  plugin.key(KeyEnd);
  plugin.update(second, {-50.0, 75.0, 3.0}, {2.0, -0.75});
  flight.frame(first);
  flight.frame(second);

  plugin.setContext("a slot that holds no instance");
  flight.frame(plugin.emptySlot());
  plugin.destroy(second);
  flight.frame(second);
  return {};
}

std::string checkKeys(const CheckOptions &options) {
  Flight flight(options.plugin);
  CheckedPlugin &plugin = flight.plugin;
  host::StandInHost &standIn = flight.standIn();
  const uint32_t fiveKeys[] = {KeyUp, KeyLeft, KeyRight, KeyEnd, KeyDown};

  plugin.setContext("no instance yet");
  for (const uint32_t code : fiveKeys) {
    plugin.key(code);
  }
  InstanceSlot *slot = plugin.create();
  flight.frame(slot);

  plugin.setContext("another camera active");
  // Each value differs from CameraIdCode, so the model ignores all five keys and the frames only
  // remeasure.
  for (const uint32_t active : {uint32_t(CameraClassCode), 0u, uint32_t(CameraIdCode) + 1}) {
    standIn.activeCamera = active;
    for (const uint32_t code : fiveKeys) {
      plugin.key(code);
    }
    flight.frame(slot);
  }
  standIn.activeCamera = CameraIdCode;

  plugin.setContext("each key, then an update");
  for (const uint32_t code : fiveKeys) {
    // Two windows between keys: for KeyUp the elapsed 1000000 exceeds 500000, so CmdForward is
    // restored before it is stored.
    standIn.clock += 2 * kWindow;
    plugin.key(code);
    flight.frame(slot);
  }

  plugin.setContext("other keys leave a stored command pending");
  // None of these codes has a rule: each restores CmdForward but leaves the CmdBack stored by
  // KeyDown pending, so each frame takes the back step.
  for (const uint32_t code : std::initializer_list<uint32_t>{
           KeyPageUp, 74, 76, 78, 13, 0, KeyHome, KeyPageDown, KeyUp + 256, 0xFFFFFFFF}) {
    plugin.key(KeyDown);
    plugin.key(code);
    flight.frame(slot);
  }

  plugin.setContext("a later key overwrites the pending command");
  plugin.key(KeyRight);
  plugin.key(KeyEnd);
  flight.frame(slot);
  plugin.key(KeyEnd);
  plugin.key(KeyLeft);
  flight.frame(slot);

  plugin.setContext("three Right keys, then Left");
  plugin.key(KeyUp);
  // KeyUp resets the swing to 0.2; each Right widens it by one step and the Left narrows it again,
  // with float rounding after each.
  for (const uint32_t code : {KeyRight, KeyRight, KeyRight, KeyLeft}) {
    plugin.key(code);
    flight.frame(slot);
  }

  plugin.setContext("115 Left keys in a row");
  plugin.key(KeyEnd);
  // After End resets it to 0.2, 115 steps of 0.0017453292 take the swing to about -0.0007, just
  // past zero, with rounding after each step.
  for (int press = 0; press < 115; ++press) {
    plugin.key(KeyLeft);
  }
  flight.frame(slot);

  plugin.setContext("after the current instance was destroyed");
  // The new instance is destroyed at once, leaving none current, so the keys are ignored while
  // slot's instance still exists.
  InstanceSlot *other = plugin.create();
  plugin.destroy(other);
  for (const uint32_t code : fiveKeys) {
    plugin.key(code);
  }
  flight.frame(slot);
  return {};
}

std::string checkCommands(const CheckOptions &options) {
  Flight flight(options.plugin);
  CheckedPlugin &plugin = flight.plugin;
  InstanceSlot *slot = plugin.create();
  flight.frame(slot);
  // 8 angle pairs times 3 distances times 10 keys gives 240 key-and-frame rounds; distance 0.5 is
  // below the model's near limit, so forward steps there turn into reversals.
  const double angles[][2] = {{0.5, -0.25},         {-2.5, 1.2}, {1e-9, -0.0},    {3.1, 3.1},
                              {123456.789, -0.001}, {-0.0, 0.0}, {-3.14, 1.5707}, {0.3, 0.1}};
  for (const auto &pair : angles) {
    for (const double distance : {250.0, 1000.0, 0.5}) {
      flight.host.forced = {pair[0], pair[1], distance};
      char context[96];
      std::snprintf(context, sizeof(context), "measured angles (%g, %g) at distance %g", pair[0],
                    pair[1], distance);
      plugin.setContext(context);
      flight.frame(slot);
      for (const uint32_t code : {KeyDown, KeyUp, KeyEnd, KeyRight, KeyLeft, KeyRight, KeyRight,
                                  KeyLeft, KeyLeft, KeyLeft}) {
        flight.standIn().clock += 2 * kWindow;
        plugin.key(code);
        flight.frame(slot);
      }
    }
  }
  return {};
}

std::string checkReversal(const CheckOptions &options) {
  Flight flight(options.plugin);
  CheckedPlugin &plugin = flight.plugin;
  InstanceSlot *slot = plugin.create();
  flight.frame(slot);

  plugin.setContext("a forward step measured at exactly 100");
  plugin.key(kOtherKey);
  // Exactly 100 is not below the near limit, so no reversal: the Up at 1001 is within the window
  // and stores CmdForward again.
  flight.host.forced.distance = 100.0;
  flight.frame(slot);
  flight.upAt(1000);
  flight.frame(slot);
  flight.upAt(1001);
  flight.frame(slot);

  plugin.setContext("a forward step measured at 99.5");
  reverseAt(flight, slot, 2000);
  // One tick after the reversing Up, within the window, so CmdBack is stored and the frame takes a
  // back step.
  flight.upAt(2001);
  flight.frame(slot);

  plugin.setContext("a forward step measured as not a number");
  plugin.key(kOtherKey);
  flight.host.forced.distance = kNotANumber;
  flight.frame(slot);
  flight.upAt(3000);
  flight.frame(slot);
  flight.upAt(3001);
  flight.frame(slot);

  plugin.setContext("an Up key exactly 500000 after the previous one");
  reverseAt(flight, slot, 10000);
  // An elapsed 500000 is not greater than the window, so CmdBack is kept.
  flight.upAt(10000 + kWindow);
  flight.frame(slot);

  plugin.setContext("an Up key 500001 after the previous one");
  reverseAt(flight, slot, 1000000);
  // An elapsed 500001 exceeds the window, so CmdForward is restored.
  flight.upAt(1000000 + kWindow + 1);
  flight.frame(slot);

  plugin.setContext("the clock wrapping from 4294967295 to 495");
  // Unsigned subtraction gives 495 - 4294967295 = 496 modulo 2^32, within the window, so CmdBack
  // is kept.
  reverseAt(flight, slot, 4294967295u);
  flight.upAt(495);
  flight.frame(slot);

  plugin.setContext("the clock one less than at the previous Up key");
  reverseAt(flight, slot, 4000000000u);
  // 3999999999 - 4000000000 wraps to 4294967295, far beyond the window, so CmdForward is restored.
  flight.upAt(3999999999u);
  flight.frame(slot);

  plugin.setContext("End after the reversal");
  reverseAt(flight, slot, 5000);
  // End leaves the forward command alone, so the Up at 5001 still stores CmdBack.
  plugin.key(KeyEnd);
  flight.frame(slot);
  flight.upAt(5001);
  flight.frame(slot);

  // Left, Right and Down restore CmdForward by their rules, the rest by having no rule, so each Up
  // at 6001 stores CmdForward.
  for (const uint32_t code : std::initializer_list<uint32_t>{KeyLeft, KeyRight, KeyDown, KeyPageUp,
                                                             74, 76, 78, kOtherKey}) {
    plugin.setContext("key " + std::to_string(code) + " after the reversal");
    reverseAt(flight, slot, 6000);
    plugin.key(code);
    flight.frame(slot);
    flight.upAt(6001);
    flight.frame(slot);
  }

  plugin.setContext("keys while another camera is active");
  reverseAt(flight, slot, 7000);
  // While another camera is active, the model ignores both keys without reading the clock, so the
  // last Up stays at 7000 and the Up at 7001 keeps CmdBack.
  flight.standIn().activeCamera = CameraClassCode;
  plugin.key(kOtherKey);
  flight.upAt(7000 + 400000);
  flight.standIn().activeCamera = CameraIdCode;
  flight.upAt(7001);
  flight.frame(slot);

  plugin.setContext("keys while no instance is current");
  reverseAt(flight, slot, 8000);
  // The forward command belongs to the model, not an instance, so the new instance's Up at 8001
  // still stores CmdBack.
  plugin.destroy(plugin.create());
  plugin.key(kOtherKey);
  InstanceSlot *next = plugin.create();
  flight.frame(next);
  flight.upAt(8001);
  flight.frame(next);
  return {};
}

} // namespace tarvex::validate
