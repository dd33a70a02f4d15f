/*
 * Gives a check started by root its own folder in /tmp, owned by nobody, holding an exclusive copy
 * of the plug-in. The parent builds it through CheckFolder and removes it on destruction, and the
 * child calls dropRootPrivileges before loading. For any other user both return at once, and the
 * check uses the named file.
 */
#include "host/validate/unprivileged_check.h"

#include <stdexcept>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvex::validate {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
const passwd &nobody() {
  // getpwnam answers into static storage, so the returned reference holds only until the next
  // getpw call.
  const passwd *user = getpwnam("nobody");
  if (user == nullptr) {
    throw std::runtime_error("started as root, and there is no user 'nobody' to run checks as");
  }
  return *user;
}

[[noreturn]] void systemFailure(const std::string &what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Copies `from` into a new file `to` that only its owner may read and run.
void copyExclusively(const fs::path &from, const fs::path &to, uid_t owner, gid_t group) {
  // O_EXCL with O_NOFOLLOW makes the open fail rather than reuse an existing file or follow a link
  // at `to`; mode 0500 lets only the owner read and run it.
  const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) {
    systemFailure("cannot read plug-in '" + from.string() + "'");
  }
  const int target = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0500);
  bool copied = target >= 0;
  char buffer[1 << 16];
  // The loop ends when read returns 0 at the end of the file, or after a failed read or a short
  // write.
  for (ssize_t length; copied && (length = read(source, buffer, sizeof(buffer))) != 0;) {
    copied = length > 0 && write(target, buffer, static_cast<std::size_t>(length)) == length;
  }
  copied = copied && fchown(target, owner, group) == 0;
  // errno is saved before the closes, which could overwrite it, so the error that is reported is
  // the first failure.
  const int error = errno;
  close(source);
  copied = target >= 0 && close(target) == 0 && copied;
  if (!copied) {
    errno = error;
    systemFailure("cannot copy plug-in '" + from.string() + "' for the check");
  }
}
#endif

} // namespace

CheckFolder::CheckFolder(const fs::path &plugin) : plugin_(plugin) {
#ifndef _WIN32
  // A non-root process keeps folder_ empty and plugin_ as the named file.
  if (geteuid() != 0) {
    return;
  }
  const passwd &user = nobody();
  // Under /tmp, not $TMPDIR: root's $TMPDIR may be a folder nobody cannot enter.
  std::string pattern = "/tmp/tarvex-check-XXXXXX";
  // mkdtemp replaces the XXXXXX in place and makes the folder readable by its owner only, so it is
  // handed to nobody next.
  if (mkdtemp(pattern.data()) == nullptr) {
    systemFailure("cannot make a folder for the check");
  }
  folder_ = pattern;
  if (chown(folder_.c_str(), user.pw_uid, user.pw_gid) != 0) {
    systemFailure("cannot hand '" + folder_.string() + "' to nobody");
  }
  plugin_ = folder_ / plugin.filename();
  copyExclusively(plugin, plugin_, user.pw_uid, user.pw_gid);
#endif
}

// An empty folder_ means nothing was made; removal errors are ignored so the destructor cannot
// throw.
CheckFolder::~CheckFolder() {
  if (!folder_.empty()) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
}

void dropRootPrivileges([[maybe_unused]] const fs::path &folder) {
#ifndef _WIN32
  if (geteuid() != 0) {
    return;
  }
  const passwd &user = nobody();
  // The groups and the gid are set first, because once setuid has left root they can no longer be
  // changed.
  if (setgroups(0, nullptr) != 0 || setgid(user.pw_gid) != 0 || setuid(user.pw_uid) != 0) {
    systemFailure("cannot drop root's rights");
  }
  // Regaining uid 0 here would mean the drop did not take.
  if (setuid(0) == 0) {
    throw std::runtime_error("root's rights came back after dropping them");
  }
  // Temporary files of the check go to nobody's own folder.
  setenv("TMPDIR", folder.c_str(), 1);
#endif
}

} // namespace tarvex::validate
