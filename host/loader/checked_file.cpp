/*
 * Wraps a raw descriptor behind per-platform shims for open, read, write and close, turning every
 * failing call into std::system_error. The factories decide whether the wrapper owns the
 * descriptor, and only owned ones are closed. copyToNewFile streams one file into a newly created
 * one through the same checked writes.
 */
#include "host/loader/checked_file.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvex::host {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void throwSystemError(int error) {
  throw std::system_error(error, std::generic_category());
}

#ifdef _WIN32
// On Windows the permissions argument is ignored; new files get read and write permission.
constexpr int kCreateFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT;
int openFile(const fs::path &path, int flags, int = 0) {
  return _wopen(path.wstring().c_str(), flags, _S_IREAD | _S_IWRITE);
}
constexpr int kReadFlags = _O_RDONLY | _O_BINARY | _O_NOINHERIT;
constexpr int kWriteExistingFlags = _O_WRONLY | _O_BINARY | _O_NOINHERIT;
int writeSome(int descriptor, const char *bytes, std::size_t size) {
  return _write(descriptor, bytes, static_cast<unsigned>(size));
}
int readSome(int descriptor, char *bytes, std::size_t size) {
  return _read(descriptor, bytes, static_cast<unsigned>(size));
}
int closeFile(int descriptor) { return _close(descriptor); }
#else
// O_CREAT with O_EXCL fails when anything already has the name, a symbolic link included.
// O_CLOEXEC keeps the descriptor out of programs this process executes.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
int openFile(const fs::path &path, int flags, int permissions = 0) {
  return ::open(path.c_str(), flags, permissions);
}
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC;
constexpr int kWriteExistingFlags = O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
ssize_t writeSome(int descriptor, const char *bytes, std::size_t size) {
  return ::write(descriptor, bytes, size);
}
ssize_t readSome(int descriptor, char *bytes, std::size_t size) {
  return ::read(descriptor, bytes, size);
}
int closeFile(int descriptor) { return ::close(descriptor); }
#endif

int openChecked(const fs::path &path, int flags, int permissions = 0) {
  const int descriptor = openFile(path, flags, permissions);
  if (descriptor < 0) {
    throwSystemError(errno);
  }
  return descriptor;
}

} // namespace

CheckedFile CheckedFile::createExclusive(const fs::path &path, int permissions) {
  return {openChecked(path, kCreateFlags, permissions), true};
}

CheckedFile CheckedFile::openExisting(const fs::path &path) {
  return {openChecked(path, kWriteExistingFlags), true};
}

CheckedFile CheckedFile::standardOutput() { return {1, false}; }

CheckedFile CheckedFile::borrowed(int descriptor) {
#ifdef _WIN32
  const bool open = _get_osfhandle(descriptor) != -1;
#else
  // F_GETFD only queries the descriptor, so it tests whether the descriptor is open without
  // changing it.
  const bool open = fcntl(descriptor, F_GETFD) != -1;
#endif
  if (!open) {
    throwSystemError(EBADF);
  }
  return {descriptor, false};
}

CheckedFile::~CheckedFile() {
  if (descriptor_ >= 0 && owned_) {
    closeFile(descriptor_);
  }
}

void CheckedFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto written = writeSome(descriptor_, bytes.data(), bytes.size());
    // Short writes are continued and interrupted ones retried: a 100-byte write that returns 60
    // leaves 40 bytes for the next pass. A write of zero bytes throws EIO instead of looping.
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      throwSystemError(written < 0 ? errno : EIO);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void CheckedFile::close() {
  // The descriptor is cleared before closing, so a throwing close leaves nothing for the
  // destructor to close again.
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (owned_ && closeFile(descriptor) != 0) {
    throwSystemError(errno);
  }
}

void copyToNewFile(const fs::path &from, const fs::path &to) {
  const int source = openChecked(from, kReadFlags);
  try {
    CheckedFile copy = CheckedFile::createExclusive(to);
    char buffer[1 << 16];
    for (;;) {
      const auto got = readSome(source, buffer, sizeof(buffer));
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got < 0) {
        throwSystemError(errno);
      }
      if (got == 0) {
        break;
      }
      copy.write({buffer, static_cast<std::size_t>(got)});
    }
    // The copy is closed explicitly so that a failing close throws here; the destructor ignores
    // closeFile's result.
    copy.close();
  } catch (...) {
    // The source descriptor is raw, so it is closed by hand on both the failing and the normal
    // path.
    closeFile(source);
    throw;
  }
  closeFile(source);
}

} // namespace tarvex::host
