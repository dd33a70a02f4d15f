#include "host/loader/plugin_session.h"

namespace tarvex::host {

PluginSession::PluginSession(const std::filesystem::path &plugin, StandInHost &host)
    : library_(PluginLibrary::openFreshCopy(plugin)) {
  exports().initPrivate(&host.services(), kStandInReferenceNumber);
  exports().init(&callbacks_, &info_, kStandInHostHandle);
}

InstanceSlot *PluginSession::create() {
  InstanceSlot *slot = nullptr;
  callback<CameraCreateFn>(CallbackOnCreate)(CameraClassCode, CameraIdCode, &slot);
  return slot;
}

void PluginSession::destroy(InstanceSlot *slot) {
  callback<CameraDestroyFn>(CallbackOnDestroy)(slot);
}

std::string PluginSession::label() {
  char buffer[32] = {};
  return callback<CameraNameFn>(CallbackOnName)(nullptr, buffer, sizeof(buffer));
}

int32_t PluginSession::key(uint32_t code) { return callback<CameraKeyFn>(CallbackOnKey)(code); }

Vec3 PluginSession::update(InstanceSlot *slot, const Vec3 &target,
                           std::array<double, 2> startAngles) {
  Vec3 out{};
  callback<CameraUpdateFn>(CallbackOnUpdate)(slot, &target, startAngles.data(), &out);
  return out;
}

} // namespace tarvex::host
