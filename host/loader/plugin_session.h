// A plug-in loaded from a private copy and initialised against a stand-in host: the service
// table handed over, the description and callback records filled, thin calls into callbacks,
// each noted as the call in progress. A breach the stand-in host saw during a call, or one in
// the label, is thrown as std::runtime_error once the call has returned, naming the call.
#pragma once

#include "host/loader/plugin_entry_guard.h"
#include "host/loader/plugin_loader.h"
#include "host/stand_in/stand_in_host.h"

#include <array>
#include <string>

namespace tarvex::host {

inline constexpr uint32_t kStandInHostHandle = 0x484F5354; // "HOST"
inline constexpr int32_t kStandInReferenceNumber = 7;
inline constexpr int32_t kLabelBufferSize = 32;

class PluginSession {
public:
  PluginSession(const std::filesystem::path &plugin, StandInHost &host);
  ~PluginSession();
  PluginSession(const PluginSession &) = delete;
  PluginSession &operator=(const PluginSession &) = delete;

  const PluginExports &exports() const { return library_->exports(); }
  const PluginCallbacks &callbacks() const { return callbacks_; }

  // The slot the plug-in wrote for a new "came"/"move" instance.
  InstanceSlot *create();
  // Breaches during destroy and kill are not thrown: they run while a flight is taken down.
  void destroy(InstanceSlot *slot);
  // The label the plug-in wrote into a buffer of kLabelBufferSize bytes, read only within it.
  std::string label();
  int32_t key(uint32_t code);
  // One frame: the camera position the plug-in writes.
  Vec3 update(InstanceSlot *slot, const Vec3 &target, std::array<double, 2> startAngles);
  void kill();

private:
  // Throws the first breach the stand-in host saw since the last check.
  void expectNoBreach(const char *during);

  StandInHost &host_;
  std::size_t breachesSeen_;
  std::unique_ptr<PluginLibrary> library_;
  PluginInfo info_{};
  PluginCallbacks callbacks_{};
};

} // namespace tarvex::host
