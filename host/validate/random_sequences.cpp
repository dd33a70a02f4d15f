// Seeded random call sequences, every call checked against the reference model: creation and
// destruction, labels, keys with clock steps around the Up window, and updates with a moving
// target and measured distances forced to 100, 99.5 or not a number.
#include "host/validate/check_bodies.h"
#include "host/validate/check_fixture.h"
#include "host/validate/sequence_random.h"

#include <limits>
#include <numbers>
#include <vector>

namespace tarvex::validate {
namespace {

// The width of the Up window that the clock steps in key() are chosen around.
constexpr uint32_t kWindow = 500000;

// Per-run sums of the checked plug-in calls and host calls, added to by each sequence.
struct SequenceTotals {
  std::size_t calls = 0;
  std::size_t hostCalls = 0;
};

// One seeded sequence. Its slots and moving target persist across steps, so later calls act on
// what earlier ones created.
class Sequence {
public:
  Sequence(const CheckOptions &options, uint64_t seed) : flight_(options.plugin), random_(seed) {}

  void run(uint64_t seed, int length, SequenceTotals &totals) {
    for (int step = 1; step <= length; ++step) {
      // The context names the seed and step, so a breach raised during this call can say where it
      // happened.
      flight_.plugin.setContext("seed " + std::to_string(seed) + " step " + std::to_string(step));
      // A host creates a camera before it does much else.
      if (step == 1) {
        create();
      } else {
        takeStep();
      }
    }
    // The sums are taken once the whole sequence has run without a breach.
    totals.calls += flight_.plugin.callsChecked();
    totals.hostCalls += flight_.plugin.hostCallsChecked();
  }

private:
  void takeStep() {
    // Out of 100 rolls, 40 update, 40 key, 8 label, 7 create, 3 destroy and 2 query.
    const uint32_t roll = random_.below(100);
    if (roll < 40) {
      update();
    } else if (roll < 80) {
      key();
    } else if (roll < 88) {
      label();
    } else if (roll < 95) {
      create();
    } else if (roll < 98) {
      flight_.plugin.destroy(anySlot());
    } else {
      flight_.plugin.query();
    }
  }

  // Mostly the slot created last, whose instance the keys steer.
  InstanceSlot *anySlot() {
    // Slots stay in the list after a destroy, so a later call may reach a slot the plug-in has
    // already emptied.
    if (slots_.empty() || random_.percent(5)) {
      return flight_.plugin.emptySlot();
    }
    if (random_.percent(70)) {
      return slots_.back();
    }
    // Any slot, the last one included, can be picked here.
    return slots_[random_.below(static_cast<uint32_t>(slots_.size()))];
  }

  void update() {
    // 0 to 4 drift the target, 5 jumps it anywhere and 6 to 9 leave it where it is.
    const uint32_t move = random_.below(10);
    if (move < 5) {
      target_.x += random_.between(-20.0, 20.0);
      target_.y += random_.between(-20.0, 20.0);
      target_.z += random_.between(-5.0, 5.0);
    } else if (move == 5) {
      target_ = {random_.between(-5e3, 5e3), random_.between(-5e3, 5e3),
                 random_.between(-500.0, 500.0)};
    }
    const uint32_t force = random_.below(10);
    // The forced distance is cleared on every update, so a forced value lasts for this one update
    // only; 7 to 9 of the ten rolls force one.
    flight_.host.forced.distance.reset();
    if (force >= 7) {
      flight_.host.forced.distance =
          random_.oneOf({100.0, 99.5, std::numeric_limits<double>::quiet_NaN()});
    }
    const double pi = std::numbers::pi;
    flight_.plugin.update(anySlot(), target_,
                          {random_.between(-pi, pi), random_.between(-pi / 2, pi / 2)});
  }

  void key() {
    host::StandInHost &standIn = flight_.standIn();
    // In 8 of 100 key presses the host names another camera, so the key must be answered 0.
    standIn.activeCamera = random_.percent(92) ? uint32_t(CameraIdCode) : uint32_t(CameraClassCode);
    const uint32_t lastUp = flight_.plugin.model().lastUpTime();
    // The offsets from the last Up time fall just inside the window, at it and just past it;
    // 0xFFFFFFFF wraps modulo 2^32 to one below lastUp.
    standIn.clock = lastUp + random_.oneOf<uint32_t>({0, 1, kWindow - 1, kWindow, kWindow + 1,
                                                      kWindow + 2, 250000, 0xFFFFFFFFu,
                                                      static_cast<uint32_t>(random_.next())});
    // Up appears four times, so half of the normal picks are Up.
    uint32_t code =
        random_.oneOf<uint32_t>({KeyUp, KeyUp, KeyUp, KeyUp, KeyLeft, KeyRight, KeyEnd, KeyDown});
    // In 12 of 100 presses the code is one the plug-in refuses, such as PageUp, the neighbours of
    // Left and Right, 0 or a random value.
    if (random_.percent(12)) {
      code = random_.oneOf<uint32_t>({KeyPageUp, KeyLeft - 1, KeyLeft + 1, KeyRight + 1, 13, 0,
                                      static_cast<uint32_t>(random_.next())});
    }
    flight_.plugin.key(code);
  }

  void label() {
    // ResetBlocked answers 1 in a fifth of the calls, which holds back the fresh placement.
    flight_.standIn().resetBlocked = random_.percent(80) ? 0 : 1;
    const std::string contents =
        random_.oneOf<const char *>({"Move View", "Move View", "Top View", "Move Views", ""});
    // The size + 1 keeps the terminating NUL, so the buffer holds "Move View" with its NUL exactly
    // when contents is "Move View"; lengths of -1 and 0 must write nothing, and 9 to 11 fall
    // around its ten bytes.
    flight_.plugin.label(std::string(contents.c_str(), contents.size() + 1),
                         random_.oneOf<int32_t>({-1, 0, 1, 5, 9, 10, 11, 16, 32}));
  }

  void create() {
    host::StandInHost &standIn = flight_.standIn();
    // In 5 of 100 creates the host refuses the slot or the memory; both are restored afterwards so
    // that only this create sees the failure.
    standIn.slotsAvailable = random_.percent(95);
    standIn.memoryAvailable = random_.percent(95);
    uint32_t classCode = CameraClassCode;
    uint32_t idCode = CameraIdCode;
    // In 8 of 100 creates the codes are swapped or random, and such a create must neither call nor
    // write.
    if (random_.percent(8)) {
      classCode =
          random_.percent(50) ? uint32_t(CameraIdCode) : static_cast<uint32_t>(random_.next());
      idCode =
          random_.percent(50) ? uint32_t(CameraClassCode) : static_cast<uint32_t>(random_.next());
    }
    // Only a non-null slot is kept, so anySlot never returns null from slots_.
    if (InstanceSlot *slot = flight_.plugin.create(classCode, idCode); slot != nullptr) {
      slots_.push_back(slot);
    }
    standIn.slotsAvailable = true;
    standIn.memoryAvailable = true;
  }

  Flight flight_;
  SequenceRandom random_;
  std::vector<InstanceSlot *> slots_;
  Vec3 target_ = kTarget;
};

} // namespace

std::string checkRandomSequences(const CheckOptions &options) {
  SequenceTotals totals;
  for (int index = 0; index < options.sequences; ++index) {
    // Seeds run consecutively from options.seed, so sequence index i replays alone with --seed
    // options.seed + i.
    const uint64_t seed = options.seed + static_cast<uint64_t>(index);
    try {
      Sequence(options, seed).run(seed, options.length, totals);
    } catch (const Breach &breach) {
      // The breach is rethrown with a replay command and its seed attached; the remaining
      // sequences do not run.
      throw SequenceBreach(std::string(breach.what()) + " (replay: --seed " + std::to_string(seed) +
                               " --sequences 1 --only random-sequences)",
                           seed);
    }
  }
  return std::to_string(options.sequences) + " sequences of " + std::to_string(options.length) +
         " calls, " + std::to_string(totals.calls) + " calls and " +
         std::to_string(totals.hostCalls) + " host calls checked";
}

} // namespace tarvex::validate
