// Checks started by root run as the user 'nobody' (POSIX): the parent puts a copy of the plug-in
// in a folder of its own, hands both to nobody and removes them after the check, whatever its
// ending; the child drops root's user, groups and powers before it loads anything. Elsewhere, and
// for other users, checks run as the caller on the file itself.
#pragma once

#include <filesystem>

namespace tarvex::validate {

class CheckFolder {
public:
  // A folder with a copy of `plugin` when this process is root; nothing otherwise.
  explicit CheckFolder(const std::filesystem::path &plugin);
  ~CheckFolder();
  CheckFolder(const CheckFolder &) = delete;
  CheckFolder &operator=(const CheckFolder &) = delete;

  // The file the check loads: the copy, or `plugin` itself.
  const std::filesystem::path &plugin() const { return plugin_; }

private:
  std::filesystem::path folder_;
  std::filesystem::path plugin_;
};

// In the child: when root, becomes 'nobody' and keeps its temporary files in `folder`; throws
// when that cannot be done.
void dropRootPrivileges(const std::filesystem::path &folder);

} // namespace tarvex::validate
