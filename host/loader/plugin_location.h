// Where the host tools and tests find the plug-in by default.
#pragma once

#include <filesystem>

namespace tarvex::host {

// The folder of the running executable.
std::filesystem::path executableDirectory();

// $TARVEX_PLUGIN when set, otherwise the plug-in built beside the running executable.
std::filesystem::path defaultPluginPath();

} // namespace tarvex::host
