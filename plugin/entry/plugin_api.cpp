// DLLInit and DLLKill: fill the host's records and register the camera.
#include "camera/camera_keys.h"
#include "camera/camera_state.h"
#include "camera/camera_update.h"
#include "plugin/entry/plugin_version.h"
#include "plugin/services/host_services.h"

#include <cstring>

namespace {

constexpr char kPluginName[] = "Quillon DLL";
constexpr char kPluginRemark[] = "N/A";
constexpr char kPluginAuthor[] = "Brimmox";
constexpr char kPluginContact[] = "support@example.invalid";
constexpr int32_t kPluginNumber = 100;

// Copies the text with its NUL; the bytes of the field behind it stay as the host left them.
template <std::size_t N> void writeText(char (&field)[PluginInfoTextSize], const char (&text)[N]) {
  static_assert(N <= PluginInfoTextSize, "description text longer than its field");
  std::memcpy(field, text, N);
}

} // namespace

// The entry of callback Name gets the camera function of the same name, of the callback's type.
#define TARVEX_INSTALL(callbacks, Name)                                                            \
  (callbacks).entries[CallbackOn##Name] =                                                          \
      reinterpret_cast<TarvexEntry>(static_cast<Camera##Name##Fn>(tarvex::Camera##Name))

int32_t DLLInit(PluginCallbacks *callbacks, PluginInfo *info, uint32_t hostHandle) {
  writeText(info->name, kPluginName);
  writeText(info->remark, kPluginRemark);
  writeText(info->author, kPluginAuthor);
  writeText(info->version, tarvex::kPluginVersion);
  writeText(info->contact, kPluginContact);
  info->number = kPluginNumber;

  TARVEX_INSTALL(*callbacks, Create);
  TARVEX_INSTALL(*callbacks, Destroy);
  TARVEX_INSTALL(*callbacks, Key);
  TARVEX_INSTALL(*callbacks, Update);
  TARVEX_INSTALL(*callbacks, Query);
  TARVEX_INSTALL(*callbacks, Name);

  tarvex::HostRegisterCamera(hostHandle, CameraClassCode, CameraIdCode);
  return 1;
}
#undef TARVEX_INSTALL

void DLLKill(void) {}
