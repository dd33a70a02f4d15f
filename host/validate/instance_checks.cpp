// Checks of camera instances: their lifecycle (the newest instance is current, a destroy leaves
// none current, a failed creation leaves nothing behind), the label, and freed instances.
#include "host/validate/check_bodies.h"
#include "host/validate/check_fixture.h"

#include <cstring>
#include <initializer_list>

namespace tarvex::validate {
namespace {

// A fresh instance's height must equal this float exactly; the same value is the eye height the
// model writes after every placement.
constexpr float kFreshHeight = 10.0f;
// Byte offset of the command field in the instance record: height 4 bytes at 0, reserved 4 at 4, x
// 8 at 8, y 8 at 16, so command sits at 24, ending at the 28 bytes of kInstanceFieldBytes.
constexpr std::size_t kCommandOffset = 24;

// The fields a fresh instance must hold: height 10.0, reserved 0, command CmdNone.
void expectFreshInstance(const InstanceSlot *slot) {
  // The slot's contents are taken as the instance block's address, and each field is copied out
  // with memcpy at its offset rather than read through a typed pointer.
  const auto *record = static_cast<const std::byte *>(*slot);
  float height = 0.0f;
  int32_t reserved = -1;
  int32_t command = -2;
  std::memcpy(&height, record, sizeof(height));
  std::memcpy(&reserved, record + sizeof(height), sizeof(reserved));
  std::memcpy(&command, record + kCommandOffset, sizeof(command));
  require(height == kFreshHeight && reserved == 0 && command == CmdNone,
          "CameraCreate left the new instance with height " + std::to_string(height) +
              ", reserved " + std::to_string(reserved) + ", command " + std::to_string(command) +
              "; expected 10.0, 0 and CmdNone");
}

// One starting state of the host's name buffer: a phrase for the breach message, the bytes it
// holds, and how many of them.
struct LabelBuffer {
  const char *what;
  const char *contents; // cut to the buffer's length
  std::size_t size;
};

// The explicit "\0" plus the literal's own terminator lets a size cut include or drop the NUL:
// "Move View\0" at 10 bytes matches the model's 10-byte label, "Top View\0" at 9 does not, and
// "Move Views" in its first 10 bytes differs at the last byte.
constexpr LabelBuffer kLabelBuffers[] = {
    {"the label", "Move View\0", 10},
    {"another text", "Top View\0", 9},
    {"the label without its NUL", "Move Views\0", 11},
};

} // namespace

// Walks one flight through creation, destruction and failed creations, checking fresh fields along
// the way, then requires every host block to be freed at the end.
std::string checkLifecycle(const CheckOptions &options) {
  Flight flight(options.plugin);
  CheckedPlugin &plugin = flight.plugin;
  host::StandInHost &standIn = flight.standIn();

  plugin.setContext("other codes");
  // Each pair differs from the camera's (class, id) codes in one way: swapped, a zero, the id plus
  // one, or the top bit set on the class; the model answers none of them with a slot.
  const uint32_t otherCodes[][2] = {{CameraIdCode, CameraClassCode},
                                    {CameraClassCode, 0},
                                    {0, CameraIdCode},
                                    {CameraClassCode, CameraIdCode + 1},
                                    {CameraClassCode | 0x80000000u, CameraIdCode}};
  for (const auto &codes : otherCodes) {
    plugin.create(codes[0], codes[1]);
  }
  // No instance exists yet, so the model ignores this key without asking the host anything.
  plugin.key(KeyUp);

  plugin.setContext("creation");
  InstanceSlot *first = plugin.create();
  expectFreshInstance(first);
  require(plugin.query() == 0, "CameraQuery answered non-zero");
  flight.frame(first);

  plugin.setContext("destroying the instance created first");
  InstanceSlot *second = plugin.create();
  expectFreshInstance(second);
  // The model clears the current instance on any destroy, even of one that is not current, so the
  // Up key that follows finds none current and the second destroy of first finds its slot already
  // empty.
  plugin.destroy(first);
  plugin.key(KeyUp);
  plugin.destroy(first);
  flight.frame(first);

  plugin.setContext("a new current instance");
  InstanceSlot *third = plugin.create();
  flight.frame(third);
  plugin.key(KeyDown);

  plugin.setContext("HostInstanceSlot answering none");
  // Without a slot the model allocates nothing and leaves third current, so the End key still
  // lands on third.
  standIn.slotsAvailable = false;
  plugin.create();
  standIn.slotsAvailable = true;
  plugin.key(KeyEnd);
  flight.frame(third);

  plugin.setContext("HostAlloc answering none");
  // The slot is handed out but holds no block; third stays current for the Right key, and the
  // frame and destroy on the empty slot do nothing in the model.
  standIn.memoryAvailable = false;
  InstanceSlot *empty = plugin.create();
  standIn.memoryAvailable = true;
  plugin.key(KeyRight);
  flight.frame(empty);
  plugin.destroy(empty);
  flight.frame(third);

  plugin.setContext("destroying the rest");
  plugin.destroy(third);
  plugin.destroy(second);
  plugin.key(KeyUp);
  // A slot never given an instance; destroying it must free nothing.
  plugin.destroy(plugin.emptySlot());
  require(standIn.liveBlocks() == 0, "the plug-in holds " + std::to_string(standIn.liveBlocks()) +
                                         " host block(s) after every instance was destroyed");
  return {};
}

std::string checkLabel(const CheckOptions &options) {
  Flight flight(options.plugin);
  CheckedPlugin &plugin = flight.plugin;
  InstanceSlot *slot = plugin.create();
  flight.frame(slot);
  // The start angles change by 0.01 on every update, so a fresh placement, which is the only path
  // that uses them, shows up whenever a label asked for one.
  double turn = 0.0;
  for (const int32_t resetBlocked : {0, 1}) {
    // With 1 the model never marks a placement pending, whatever the buffer holds.
    flight.standIn().resetBlocked = resetBlocked;
    for (const LabelBuffer &buffer : kLabelBuffers) {
      for (int32_t length = -1; length <= 17; ++length) {
        plugin.setContext(std::string("a buffer holding ") + buffer.what + ", length " +
                          std::to_string(length) + ", HostResetBlocked answering " +
                          std::to_string(resetBlocked));
        plugin.label(std::string(buffer.contents, buffer.size), length);
        // A fresh placement, if the label asked for one, shows in the start angles.
        turn += 0.01;
        plugin.update(slot, kTarget, {kStartAngles[0] + turn, kStartAngles[1] - turn});
      }
    }
  }
  return {};
}

std::string checkFreedInstance(const CheckOptions &options) {
  Flight flight(options.plugin);
  CheckedPlugin &plugin = flight.plugin;
  InstanceSlot *kept = plugin.create();
  flight.frame(kept);

  plugin.setContext("the current instance freed with a command pending");
  InstanceSlot *freed = plugin.create();
  flight.frame(freed);
  // Left stores a swing command, then the destroy leaves no instance current, so every key below
  // is ignored, even code 13, which otherwise restores the forward command.
  plugin.key(KeyLeft);
  plugin.destroy(freed);
  for (const uint32_t code :
       std::initializer_list<uint32_t>{KeyUp, KeyLeft, KeyRight, KeyEnd, KeyDown, 13}) {
    plugin.key(code);
  }
  flight.frame(freed);
  plugin.destroy(freed);
  // An empty buffer does not hold the label, so unless placements are held back this asks for a
  // fresh placement, which kept then takes.
  plugin.label("", 16);
  flight.frame(kept);

  plugin.setContext("an instance freed while another is current");
  InstanceSlot *current = plugin.create();
  // Destroying kept also clears current, so the Up key that follows reaches neither instance.
  plugin.destroy(kept);
  plugin.key(KeyUp);
  flight.frame(kept);
  flight.frame(current);
  plugin.destroy(current);
  return {};
}

} // namespace tarvex::validate
