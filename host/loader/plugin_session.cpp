#include "host/loader/plugin_session.h"

#include "host/loader/call_in_progress.h"

#include <string>

namespace tarvex::host {
namespace {

std::unique_ptr<PluginLibrary> loaded(const std::filesystem::path &plugin) {
  const NotedCall call("loading the plug-in (its start-up code)");
  return PluginLibrary::openFreshCopy(plugin);
}

} // namespace

PluginSession::PluginSession(const std::filesystem::path &plugin, StandInHost &host)
    : library_(loaded(plugin)) {
  {
    const NotedCall call("DLLInitPrivate");
    exports().initPrivate(&host.services(), kStandInReferenceNumber);
  }
  const NotedCall call("DLLInit");
  exports().init(&callbacks_, &info_, kStandInHostHandle);
}

PluginSession::~PluginSession() {
  const NotedCall call("unloading the plug-in");
  library_.reset();
}

InstanceSlot *PluginSession::create() {
  const NotedCall call("the create callback");
  InstanceSlot *slot = nullptr;
  guarded(TARVEX_CALLBACK(callbacks_, Create))(CameraClassCode, CameraIdCode, &slot);
  return slot;
}

void PluginSession::destroy(InstanceSlot *slot) {
  const NotedCall call("the destroy callback");
  guarded(TARVEX_CALLBACK(callbacks_, Destroy))(slot);
}

std::string PluginSession::label() {
  const NotedCall call("the name callback");
  char buffer[32] = {};
  return guarded(TARVEX_CALLBACK(callbacks_, Name))(nullptr, buffer, sizeof(buffer));
}

int32_t PluginSession::key(uint32_t code) {
  const NotedCall call("the key callback with code " + std::to_string(code));
  return guarded(TARVEX_CALLBACK(callbacks_, Key))(code);
}

Vec3 PluginSession::update(InstanceSlot *slot, const Vec3 &target,
                           std::array<double, 2> startAngles) {
  const NotedCall call("the update callback");
  Vec3 out{};
  guarded(TARVEX_CALLBACK(callbacks_, Update))(slot, &target, startAngles.data(), &out);
  return out;
}

void PluginSession::kill() {
  const NotedCall call("DLLKill");
  exports().kill();
}

} // namespace tarvex::host
