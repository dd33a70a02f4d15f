// One folder per run that only this user can enter, for the private copies of the plug-in and
// the logs of child processes. It goes, with everything in it, when its last holder lets go, at
// exit, and on SIGINT, SIGTERM, SIGHUP and SIGPIPE, after which the signal is raised again.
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

#ifndef _WIN32
// The child process that runs now (0: none). On one of the signals above it is killed with its
// process group and reaped before the folder goes.
void setRunningChild(int processId);
#endif

} // namespace tarvex::host
