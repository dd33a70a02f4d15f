/*
 * Classifies where an output path writes: to a descriptor (including "-" for standard output), to
 * a file written directly, or to a file that is replaced. outputReplaces uses this to tell whether
 * writing an output would replace a given file. On POSIX, symbolic links are followed one step at
 * a time with lstat, stopping at descriptor names. On Windows the file status is queried once.
 */
#include "host/flight/output_destination.h"

#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvex::host {
namespace {

namespace fs = std::filesystem;
using Kind = OutputDestination::Kind;

#ifdef _WIN32
OutputDestination destinationOfPath(const fs::path &named) {
  std::error_code missing;
  const fs::file_status status = fs::status(named, missing);
  // A missing path, a regular file and a folder are Replaced; anything else is Direct.
  return {missing || fs::is_regular_file(status) || fs::is_directory(status) ? Kind::Replaced
                                                                             : Kind::Direct,
          named};
}
#else
// Links are followed one at a time, like the system does, up to its own limit.
constexpr int kMostLinksFollowed = 40;

// True when the owner is the effective user or root.
bool trusted(const struct stat &info) { return info.st_uid == geteuid() || info.st_uid == 0; }

// N for "/dev/fd/N", "/proc/self/fd/N", "/proc/thread-self/fd/N" and "/proc/<this process>/fd/N".
int descriptorNamed(const fs::path &path) {
  // Normalised first, so "/dev/fd/./3" also matches.
  const std::string text = path.lexically_normal().string();
  const std::string ownProcess = "/proc/" + std::to_string(getpid()) + "/fd/";
  for (const std::string &folder : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                    std::string("/proc/thread-self/fd/"), ownProcess}) {
    // Strictly longer, so the folder prefix alone does not match.
    if (text.size() > folder.size() && text.compare(0, folder.size(), folder) == 0) {
      int descriptor = -1;
      const char *end = text.data() + text.size();
      const auto [stop, error] = std::from_chars(text.data() + folder.size(), end, descriptor);
      // The whole remainder must be digits, so "/dev/fd/3x" gives -1.
      return error == std::errc() && stop == end ? descriptor : -1;
    }
  }
  return -1;
}

OutputDestination destinationOfPath(const fs::path &named) {
  fs::path current = named;
  // Up to 41 lstat checks and 40 links followed; needing a 41st link throws ELOOP.
  for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
    if (const int descriptor = descriptorNamed(current); descriptor >= 0) {
      return {Kind::Descriptor, current, descriptor};
    }
    struct stat info {};
    // A path that cannot be examined, such as a missing one, is Replaced.
    if (lstat(current.c_str(), &info) != 0) {
      return {Kind::Replaced, current};
    }
    if (!S_ISLNK(info.st_mode)) {
      // Direct only for something neither regular nor a folder, such as a FIFO or device, owned by
      // the effective user or root.
      const bool direct = !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode) && trusted(info);
      return {direct ? Kind::Direct : Kind::Replaced, current};
    }
    // A link owned by anyone else is not followed.
    if (!trusted(info)) {
      return {Kind::Replaced, current};
    }
    const fs::path link = fs::read_symlink(current);
    // A relative link target is resolved against the folder holding the link.
    current = (link.is_absolute() ? link : current.parent_path() / link).lexically_normal();
  }
  throw std::system_error(ELOOP, std::generic_category());
}
#endif

// The path with its folder's links resolved, its own name kept.
fs::path resolvedBeside(const fs::path &path) {
  std::error_code ignored;
  const fs::path folder = fs::weakly_canonical(fs::absolute(path).parent_path(), ignored);
  return folder / path.filename();
}

} // namespace

OutputDestination outputDestination(const fs::path &named) {
  // "-" means descriptor 1, standard output.
  if (named == "-") {
    return {Kind::Descriptor, named, 1};
  }
  return destinationOfPath(named);
}

bool outputReplaces(const fs::path &output, const fs::path &file) {
  OutputDestination written{Kind::Direct, output}, other{Kind::Direct, file};
  try {
    written = outputDestination(output);
    other = outputDestination(file);
  } catch (const std::system_error &) {
    return false; // writing fails on its own, with the reason
  }
  // Only a Replaced destination can replace another file.
  if (written.kind != Kind::Replaced) {
    return false;
  }
  // Compared with folder links resolved, so two names for the same folder match even when the file
  // does not exist yet.
  if (resolvedBeside(written.path) == resolvedBeside(other.path)) {
    return true;
  }
  std::error_code missing;
  // With an error code, a missing file gives false instead of throwing.
  return fs::equivalent(written.path, file, missing);
}

} // namespace tarvex::host
