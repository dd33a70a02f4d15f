// Opens a build of the plug-in by path and finds its five entry points by name.
#pragma once

#include "tarvex/tarvex_abi.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace tarvex::host {

class PrivateFolder;

struct PluginExports {
  DLLGetSDKVersionFn getSdkVersion;
  DLLInitPrivateFn initPrivate;
  DLLGetReferenceNumberFn getReferenceNumber;
  DLLInitFn init;
  DLLKillFn kill;
};

// The message names the file and, for a missing entry point, the symbol.
class PluginLoadError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class PluginLibrary {
public:
  // Loads the file itself; a second load of the same file shares its module state.
  static std::unique_ptr<PluginLibrary> open(const std::filesystem::path &path);
  // Loads a private copy of the file, made in this run's private folder, so the module state
  // starts from its initial values.
  static std::unique_ptr<PluginLibrary> openFreshCopy(const std::filesystem::path &path);

  ~PluginLibrary();
  PluginLibrary(const PluginLibrary &) = delete;
  PluginLibrary &operator=(const PluginLibrary &) = delete;

  const PluginExports &exports() const { return exports_; }
  const std::filesystem::path &path() const { return path_; }

private:
  PluginLibrary(void *handle, std::filesystem::path path, std::filesystem::path copy,
                std::shared_ptr<PrivateFolder> folder);
  static std::unique_ptr<PluginLibrary> load(const std::filesystem::path &file,
                                             const std::filesystem::path &path,
                                             const std::filesystem::path &copy,
                                             std::shared_ptr<PrivateFolder> folder);

  void *handle_;
  std::filesystem::path path_;            // as the user named it
  std::filesystem::path copy_;            // empty unless this is a private copy, removed on unload
  std::shared_ptr<PrivateFolder> folder_; // holds the copy's folder
  PluginExports exports_{};
};

} // namespace tarvex::host
