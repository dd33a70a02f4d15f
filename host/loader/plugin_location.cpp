/*
 * Finds the running executable's folder and, from $TARVEX_PLUGIN or that folder, the plug-in's
 * default path.
 */
#include "host/loader/plugin_location.h"

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarvex::host {

std::filesystem::path executableDirectory() {
#ifdef _WIN32
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return std::filesystem::path(path).parent_path();
#else
  // On Linux, /proc/self/exe is a link to the running executable.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

std::filesystem::path defaultPluginPath() {
  // An empty variable counts as unset.
  if (const char *chosen = std::getenv("TARVEX_PLUGIN"); chosen != nullptr && *chosen != '\0') {
    return chosen;
  }
  return executableDirectory() / TARVEX_PLUGIN_FILE_NAME;
}

} // namespace tarvex::host
