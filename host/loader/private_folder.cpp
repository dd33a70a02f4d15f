/*
 * Makes one temporary folder per process with mkdtemp on POSIX, so only its owner can enter it,
 * and hands it out as a shared_ptr. Callers reuse it while any shared_ptr lives. It is removed
 * when the last holder lets go, and also at exit through an atexit handler. The handler and
 * removePrivateFolderNow read the path from a fixed buffer guarded by a flag, so they never
 * allocate. On POSIX the removal walks the tree with openat, getdents64 and unlinkat and does not
 * follow links; on Windows it uses std::filesystem.
 */
#include "host/loader/private_folder.h"

#include "host/loader/process_id.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tarvex::host {
namespace {

namespace fs = std::filesystem;

// Weak, so hold() can find the folder while someone holds it without keeping it alive itself.
std::weak_ptr<PrivateFolder> current;

// The live folder's path for the exit and signal handlers, which may not allocate.
char livePath[4096];
// Set only after livePath holds the whole path and cleared before any removal, so the handlers
// never read a half-copied path.
volatile std::sig_atomic_t folderLive = 0;

#ifdef _WIN32
void removeTree(const char *path) {
  std::error_code ignored;
  fs::remove_all(fs::path(path), ignored);
}

fs::path makeFolder() {
  const fs::path base = fs::temp_directory_path();
  // Up to 1000 names are tried. create_directory answers false with no error when the name exists,
  // which moves on to the next attempt; any real error throws at once.
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const fs::path folder = base / ("tarvex-" + std::to_string(currentProcessId()) + "-" +
                                    std::to_string(std::rand()) + std::to_string(attempt));
    std::error_code failure;
    if (fs::create_directory(folder, failure)) {
      return folder;
    }
    if (failure) {
      throw std::runtime_error("cannot make a private folder in '" + base.string() +
                               "': " + failure.message());
    }
  }
  throw std::runtime_error("cannot make a private folder in '" + base.string() + "'");
}
#else
// Removes `name` under the folder `parent` and everything in it, links not followed; only
// async-signal-safe calls.
void removeTree(int parent, const char *name, int depth) {
  // O_NOFOLLOW keeps a link named `name` from being entered. If `name` is not a directory or
  // cannot be opened, only the final AT_REMOVEDIR attempt runs.
  const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) {
    // A fixed stack buffer, so nothing is allocated.
    alignas(dirent64) char entries[4096];
    // Rewinds and rereads while the last pass met any entry other than . and .., so entries the
    // stream passed over while others were removed are still reached.
    for (bool removed = true; removed;) {
      removed = false;
      lseek(folder, 0, SEEK_SET);
      ssize_t size = 0;
      // getdents64 answers the number of bytes filled: 0 at the end and negative on error, and
      // either one ends the pass.
      while ((size = getdents64(folder, entries, sizeof(entries))) > 0) {
        for (ssize_t at = 0; at < size;) {
          const auto *entry = reinterpret_cast<const dirent64 *>(entries + at);
          // The cursor moves by d_reclen before the . and .. skip, so skipped records still
          // advance.
          at += entry->d_reclen;
          const char *entryName = entry->d_name;
          if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0) {
            continue;
          }
          // Flag 0 removes files and links themselves but fails on a directory, which is then
          // emptied recursively. Nesting is bounded at 16 levels below the top.
          if (unlinkat(folder, entryName, 0) != 0 && depth < 16) {
            removeTree(folder, entryName, depth + 1);
          }
          removed = true;
        }
      }
    }
    close(folder);
  }
  // Once emptied, the directory itself goes. At the top level AT_FDCWD makes a relative path
  // resolve against the working directory.
  unlinkat(parent, name, AT_REMOVEDIR);
}

void removeTree(const char *path) { removeTree(AT_FDCWD, path, 0); }

fs::path makeFolder() {
  const char *base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. The trailing XXXXXX is the template that mkdtemp
  // replaces in place.
  const std::string folder = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                             "/tarvex-" + std::to_string(currentProcessId()) + "-XXXXXX";
  std::string name = folder;
  // mkdtemp rewrites `name`'s own buffer, which is why a mutable copy of the template is passed.
  if (mkdtemp(name.data()) == nullptr) {
    throw std::runtime_error("cannot make a private folder '" + folder +
                             "': " + std::strerror(errno));
  }
  return name;
}
#endif

void removeLiveFolder() {
  // Cleared first, so a second call, such as exit after a signal handler, removes nothing.
  if (folderLive) {
    folderLive = 0;
    removeTree(livePath);
  }
}

} // namespace

std::shared_ptr<PrivateFolder> PrivateFolder::hold() {
  if (std::shared_ptr<PrivateFolder> folder = current.lock()) {
    return folder;
  }
  // A function-local static, so the exit handler is registered once per process, on the first
  // hold.
  static const bool removedAtExit = std::atexit(removeLiveFolder) == 0;
  (void)removedAtExit;
  // The constructor is private, so the object is made with new rather than make_shared.
  std::shared_ptr<PrivateFolder> folder(new PrivateFolder(makeFolder()));
  const std::string path = folder->path().string();
  // The path and its NUL must fit in the 4096-byte buffer. On this throw `folder` goes out of
  // scope and its destructor removes the folder just made.
  if (path.size() >= sizeof(livePath)) {
    throw std::runtime_error("private folder path too long: " + path);
  }
  std::memcpy(livePath, path.c_str(), path.size() + 1);
  folderLive = 1;
  current = folder;
  return folder;
}

// Clearing the flag first keeps the exit handler from removing this path again later.
PrivateFolder::~PrivateFolder() {
  folderLive = 0;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path PrivateFolder::newName(const std::string &stem, const std::string &extension) {
  // named_ counts up from 0, so newName("plugin", ".so") gives plugin-0.so and then plugin-1.so.
  return path_ / (stem + "-" + std::to_string(named_++) + extension);
}

void removePrivateFolderNow() { removeLiveFolder(); }

void removeFolderNow(const char *path) { removeTree(path); }

} // namespace tarvex::host
