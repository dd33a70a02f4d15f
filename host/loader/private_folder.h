// One folder per process that only this user can enter, for the private copies of the plug-in.
// It goes, with everything in it, when its last holder lets go and at exit; a signal handler
// removes it with removePrivateFolderNow.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace tarvex::host {

class PrivateFolder {
public:
  // The folder of this run, made under $TMPDIR (else the system's temporary folder) when no one
  // holds it yet. Throws std::runtime_error naming the place it could not be made.
  static std::shared_ptr<PrivateFolder> hold();

  ~PrivateFolder();
  PrivateFolder(const PrivateFolder &) = delete;
  PrivateFolder &operator=(const PrivateFolder &) = delete;

  const std::filesystem::path &path() const { return path_; }
  // A path inside, "<stem>-<n><extension>", never handed out before in this run.
  std::filesystem::path newName(const std::string &stem, const std::string &extension);

private:
  explicit PrivateFolder(std::filesystem::path path) : path_(std::move(path)) {}

  std::filesystem::path path_;
  unsigned named_ = 0;
};

// Removes the live folder, if any; async-signal-safe on POSIX.
void removePrivateFolderNow();
// Removes the folder at `path` with everything in it, links not followed; async-signal-safe on
// POSIX.
void removeFolderNow(const char *path);

} // namespace tarvex::host
