// What the checks share: a fresh copy of the plug-in with a validator host, optionally handed over
// and driven through a CheckedPlugin, and the small helpers the checks state their rules with.
#pragma once

#include "host/loader/call_in_progress.h"
#include "host/loader/plugin_loader.h"
#include "host/validate/breach.h"
#include "host/validate/checked_plugin.h"
#include "host/validate/validator_host.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tarvex::validate {

inline constexpr Vec3 kTarget{120.0, -340.0, 25.0};
inline constexpr std::array<double, 2> kStartAngles{0.75, 0.125};

struct FreshPlugin {
  explicit FreshPlugin(const std::filesystem::path &file) : library(loaded(file)) {}

  const host::PluginExports &exports() const { return library->exports(); }
  // DLLInitPrivate(table, 7), noted as the call in progress; its answer is not checked.
  void handOverTable() {
    host::noteCallInProgress("DLLInitPrivate(table, 7)");
    exports().initPrivate(host.table().get(), kReferenceNumber);
  }

  static std::unique_ptr<host::PluginLibrary> loaded(const std::filesystem::path &file) {
    host::noteCallInProgress("loading the plug-in (its start-up code)");
    return host::PluginLibrary::openFreshCopy(file);
  }

  ValidatorHost host;
  std::unique_ptr<host::PluginLibrary> library;
};

// Handed over, with the camera driven through the model.
struct Flight : FreshPlugin {
  explicit Flight(const std::filesystem::path &file)
      : FreshPlugin(file), plugin(host, handOver(exports(), host)) {}

  host::StandInHost &standIn() { return host.standIn(); }
  Vec3 frame(InstanceSlot *slot) { return plugin.update(slot, kTarget, kStartAngles); }
  int32_t upAt(uint32_t clock) {
    standIn().clock = clock;
    return plugin.key(KeyUp);
  }

  CheckedPlugin plugin;
};

inline void require(bool holds, const std::string &breach) {
  if (!holds) {
    throw Breach(breach);
  }
}

// Every callback on its main paths: create, label, placement, the five keys and another, query,
// another camera active, a second instance, destruction.
void flyTour(CheckedPlugin &plugin, host::StandInHost &standIn);

} // namespace tarvex::validate
