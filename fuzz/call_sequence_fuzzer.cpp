// libFuzzer target: the input becomes a sequence of calls into the plug-in (creation with any
// codes and failures, destruction, labels of any length, any key code at any clock value, updates
// with any target, start angles and measured angles and distances). Each call runs through the
// stand-in host and is checked against the reference model; a breach or a sanitizer report
// aborts.
#include "fuzz/fuzz_input.h"
#include "host/validate/breach.h"
#include "host/validate/checked_plugin.h"
#include "plugin/services/host_services.h"
#include "tarvex/tarvex_abi.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace tarvex::fuzz {
namespace {

using validate::CheckedPlugin;
using validate::ValidatorHost;

constexpr int kMostCalls = 256;

const host::PluginExports kPlugin{DLLGetSDKVersion, DLLInitPrivate, DLLGetReferenceNumber, DLLInit,
                                  DLLKill};

// The plug-in stays loaded from one input to the next. These calls bring its module state back
// to the initial values that matter (placement due, swing angle 0.2, Up storing forward steps,
// last Up at 0, no current instance), so every input starts like a freshly loaded plug-in.
void restoreInitialState(const PluginCallbacks &callbacks, ValidatorHost &host) {
  host::StandInHost &standIn = host.standIn();
  InstanceSlot *slot = nullptr;
  TARVEX_CALLBACK(callbacks, Create)(CameraClassCode, CameraIdCode, &slot);
  const auto key = TARVEX_CALLBACK(callbacks, Key);
  standIn.clock = 0;
  key(KeyUp);
  key(0);
  TARVEX_CALLBACK(callbacks, Destroy)(slot);
  char label[1] = {'x'};
  TARVEX_CALLBACK(callbacks, Name)(nullptr, label, 1);
}

class CallSequence {
public:
  CallSequence(FuzzInput &input, ValidatorHost &host, CheckedPlugin &plugin)
      : input_(input), host_(host), plugin_(plugin) {}

  void run() {
    for (int call = 1; call <= kMostCalls && !input_.exhausted(); ++call) {
      plugin_.setContext("call " + std::to_string(call));
      switch (input_.byte() % 8) {
      case 0:
        create();
        break;
      case 1:
        plugin_.destroy(slot());
        break;
      case 2:
        label();
        break;
      case 3:
      case 4:
        key();
        break;
      case 5:
      case 6:
        update();
        break;
      default:
        plugin_.query();
        break;
      }
    }
  }

private:
  InstanceSlot *slot() {
    const uint8_t choice = input_.byte();
    if (slots_.empty() || choice == 0xFF) {
      return plugin_.emptySlot();
    }
    return slots_[choice % slots_.size()];
  }

  void create() {
    const uint8_t flags = input_.byte();
    uint32_t classCode = CameraClassCode;
    uint32_t idCode = CameraIdCode;
    if ((flags & 3) == 2) {
      std::swap(classCode, idCode);
    } else if ((flags & 3) == 3) {
      classCode = input_.word();
      idCode = input_.word();
    }
    host::StandInHost &standIn = host_.standIn();
    standIn.slotsAvailable = (flags & 0x0C) != 0x0C;
    standIn.memoryAvailable = (flags & 0x30) != 0x30;
    if (InstanceSlot *created = plugin_.create(classCode, idCode); created != nullptr) {
      slots_.push_back(created);
    }
    standIn.slotsAvailable = true;
    standIn.memoryAvailable = true;
  }

  void label() {
    const uint8_t flags = input_.byte();
    const auto length = static_cast<int32_t>(static_cast<int8_t>(input_.byte()));
    std::string contents;
    switch (flags % 4) {
    case 0:
      contents.assign("Move View", 10);
      break;
    case 1:
      contents.assign("Move Views", 11);
      break;
    default:
      for (int count = flags % 4 == 2 ? 4 : 12; count > 0; --count) {
        contents += static_cast<char>(input_.byte());
      }
      break;
    }
    host_.standIn().resetBlocked = (flags & 0x80) != 0 ? static_cast<int32_t>(input_.word()) : 0;
    plugin_.label(contents, length);
  }

  void key() {
    const uint8_t choice = input_.byte();
    const uint8_t clock = input_.byte();
    host::StandInHost &standIn = host_.standIn();
    standIn.activeCamera = (choice & 0x80) != 0 ? input_.word() : uint32_t(CameraIdCode);
    const uint32_t lastUp = plugin_.model().lastUpTime();
    switch (clock % 4) {
    case 0:
      standIn.clock = input_.word();
      break;
    case 1:
      standIn.clock = lastUp + 500000u + static_cast<uint32_t>(static_cast<int8_t>(input_.byte()));
      break;
    default:
      standIn.clock = lastUp + clock;
      break;
    }
    const uint32_t keys[] = {KeyUp, KeyLeft, KeyRight, KeyEnd, KeyDown};
    plugin_.key((choice & 0x40) != 0 ? input_.word() : keys[choice % 5]);
  }

  void update() {
    const uint8_t flags = input_.byte();
    if ((flags & 1) != 0) {
      target_ = {input_.number(), input_.number(), input_.number()};
    }
    validate::ForcedMeasurement &forced = host_.forced;
    forced = {};
    if ((flags & 2) != 0) {
      forced.distance = input_.number();
    }
    if ((flags & 4) != 0) {
      forced.angle1 = input_.number();
      forced.angle2 = input_.number();
    }
    std::array<double, 2> startAngles{0.5, 0.25};
    if ((flags & 8) != 0) {
      startAngles = {input_.number(), input_.number()};
    }
    plugin_.update(slot(), target_, startAngles);
  }

  FuzzInput &input_;
  ValidatorHost &host_;
  CheckedPlugin &plugin_;
  std::vector<InstanceSlot *> slots_;
  Vec3 target_{100.0, -200.0, 30.0};
};

} // namespace
} // namespace tarvex::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  using namespace tarvex;
  try {
    validate::ValidatorHost host;
    const PluginCallbacks callbacks = validate::handOver(fuzz::kPlugin, host);
    fuzz::restoreInitialState(callbacks, host);
    host.standIn().clearCalls();
    validate::CheckedPlugin plugin(host, callbacks);
    fuzz::FuzzInput input(data, size);
    fuzz::CallSequence(input, host, plugin).run();
  } catch (const validate::Breach &breach) {
    std::fprintf(stderr, "breach of the host contract: %s\n", breach.what());
    std::abort();
  }
  return 0;
}
