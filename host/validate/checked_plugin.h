// The plug-in's callbacks driven in step with the reference model. After every call, the host
// calls made, the answer, and every write the host can see (slots, the label buffer, the camera
// position, freed instances, the status text of the last update) are compared with the model's;
// the first difference is thrown as a Breach naming the call.
#pragma once

#include "host/loader/plugin_loader.h"
#include "host/validate/guarded_memory.h"
#include "host/validate/navigation_model.h"
#include "host/validate/validator_host.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tarvex::validate {

// Hands the guarded table and fresh records over as a host does at start-up, checks the answers
// and the registration, and returns the callbacks the plug-in installed.
PluginCallbacks handOver(const host::PluginExports &exports, ValidatorHost &host);

class CheckedPlugin {
public:
  CheckedPlugin(ValidatorHost &host, const PluginCallbacks &callbacks);

  // Said before every breach, e.g. "seed 5 step 17" or the scenario of a check.
  void setContext(std::string context) { context_ = std::move(context); }

  // The slot the plug-in wrote, or nullptr when it wrote none.
  InstanceSlot *create(uint32_t classCode = CameraClassCode, uint32_t idCode = CameraIdCode);
  void destroy(InstanceSlot *slot);
  // The host's buffer holds `contents` cut or padded to `length` bytes; it ends against a guard
  // page.
  void label(std::string contents, int32_t length);
  int32_t key(uint32_t code);
  Vec3 update(InstanceSlot *slot, const Vec3 &target, std::array<double, 2> startAngles);
  int32_t query();

  // A slot of the host's that holds no instance.
  InstanceSlot *emptySlot() { return &emptySlot_; }

  // Throws unless the last status text still reads as it did when it was shown.
  void expectShownTextIntact(const char *after) const;

  const NavigationModel &model() const { return model_; }
  std::size_t callsChecked() const { return callsChecked_; }
  std::size_t hostCallsChecked() const { return hostCallsChecked_; }

private:
  struct ShownText {
    const char *address;
    std::string text;
  };

  void begin(const std::string &call);
  // Checks the host calls against the model's and what no call may do; runs `model` to replay.
  template <typename ModelCall> auto replay(ModelCall model);
  void expectSlots();
  std::string slotName(const InstanceSlot *slot);
  [[noreturn]] void fail(const std::string &detail) const;

  ValidatorHost &host_;
  PluginCallbacks callbacks_;
  NavigationModel model_{kReferenceNumber};
  GuardedRegion labelRegion_{64, "the host's label buffer"};
  InstanceSlot emptySlot_ = nullptr;
  std::vector<const InstanceSlot *> slots_; // numbered in the order the plug-in wrote them
  std::string context_;
  std::string call_;
  std::optional<ShownText> shown_;
  std::size_t callsChecked_ = 0;
  std::size_t hostCallsChecked_ = 0;
};

} // namespace tarvex::validate
