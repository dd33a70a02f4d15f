/*
 * Writes output files so that a batch either lands whole or leaves its regular files as they were.
 * The constructor asks outputDestination where the name leads. A descriptor, or a device or FIFO
 * of this user or root, is written where it is; anything else gets a temporary, created
 * exclusively beside the file it replaces. write buffers, flush hands the buffer to the
 * CheckedFile, finish flushes and closes, and putInPlace renames the temporary over the target. A
 * temporary that was never renamed is removed by the destructor, and every system failure becomes
 * an OutputError naming the target.
 */
#include "host/flight/output_files.h"

#include "host/flight/output_destination.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvex::host {
namespace {

namespace fs = std::filesystem;

// Text gathers until 64 KiB (65536 bytes) before it is written.
constexpr std::size_t kBufferSize = 1 << 16;

std::string failure(const fs::path &target, const std::string &reason) {
  return "cannot write '" + target.string() + "': " + reason;
}

// ".tvx-" and six random letters or digits: as short as a name can be and stay unguessed, so it
// fits wherever the final name fits.
fs::path temporaryName() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  // The top index is sizeof - 2 because the array ends in a null: 36 symbols, indexes 0 to 35, so
  // there are 36^6 (about 2.2 billion) names.
  std::uniform_int_distribution<std::size_t> letter(0, sizeof(kLetters) - 2);
  std::string name = ".tvx-";
  for (int count = 0; count < 6; ++count) {
    name += kLetters[letter(random)];
  }
  return name;
}

// The temporary takes over the mode and owner of the file it replaces.
void keepModeAndOwner([[maybe_unused]] const CheckedFile &temporary,
                      [[maybe_unused]] const fs::path &replaced) {
#ifndef _WIN32
  struct stat info {};
  // lstat is used because the path already has links followed. Only a regular file passes its mode
  // and owner on; for nothing yet, or anything else, the temporary keeps what the umask gave it.
  if (lstat(replaced.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return;
  }
  // 07777 keeps the permission bits with setuid, setgid and sticky, and drops the file-type bits.
  if (fchmod(temporary.descriptor(), info.st_mode & 07777) != 0) {
    throw std::system_error(errno, std::generic_category());
  }
  // fchown runs only when owner or group differ from this process's own. EPERM, the refusal an
  // unprivileged user gets, is tolerated, and the temporary then stays owned by this user.
  if ((info.st_uid != geteuid() || info.st_gid != getegid()) &&
      fchown(temporary.descriptor(), info.st_uid, info.st_gid) != 0 && errno != EPERM) {
    throw std::system_error(errno, std::generic_category());
  }
#endif
}

} // namespace

OutputFile::OutputFile(fs::path target) : target_(std::move(target)) {
  if (target_.empty()) {
    throw OutputError("an output file needs a name");
  }
  try {
    const OutputDestination destination = outputDestination(target_);
    switch (destination.kind) {
    case OutputDestination::Kind::Descriptor:
      // Descriptor 1 goes through standardOutput and sets sharesStandardOutput_, so flush can
      // empty stdio's buffer first; any other descriptor is borrowed.
      file_.emplace(destination.descriptor == 1 ? CheckedFile::standardOutput()
                                                : CheckedFile::borrowed(destination.descriptor));
      sharesStandardOutput_ = destination.descriptor == 1;
      return;
    case OutputDestination::Kind::Direct:
      file_.emplace(CheckedFile::openExisting(destination.path));
      return;
    case OutputDestination::Kind::Replaced:
      createTemporaryFor(destination.path);
      return;
    }
  } catch (const std::system_error &error) {
    // A system_error from any branch, including a creation that gave up in createTemporaryFor,
    // becomes an OutputError naming the target.
    fail(error.code());
  }
}

void OutputFile::createTemporaryFor(const fs::path &replaced) {
  // A path such as "out/" has no file name, so there is nothing to rename onto.
  if (replaced.filename().empty()) {
    throw OutputError(failure(target_, "not a file name"));
  }
  std::error_code ignored;
  if (fs::is_directory(replaced, ignored)) {
    throw OutputError(failure(target_, "it is a folder"));
  }
  // A name someone else took is skipped: the file is only ever one this run created.
  for (unsigned attempt = 0;; ++attempt) {
    const fs::path temporary = replaced.parent_path() / temporaryName();
    try {
      // Readable as any new file would be: the umask decides.
      file_.emplace(CheckedFile::createExclusive(temporary, 0666));
      temporary_ = temporary;
      replaced_ = replaced;
      keepModeAndOwner(*file_, replaced);
      return;
    } catch (const std::system_error &error) {
      // Only a name collision is retried, for at most 101 attempts (0 through 100). Any other
      // error, or the last collision, is rethrown to the constructor's handler.
      if (error.code() != std::errc::file_exists || attempt == 100) {
        throw;
      }
    }
  }
}

OutputFile::~OutputFile() {
  // The file is closed before its temporary is removed. A temporary already put in place has been
  // cleared, so it is kept.
  file_.reset();
  if (!temporary_.empty()) {
    std::error_code ignored;
    fs::remove(temporary_, ignored);
  }
}

void OutputFile::write(std::string_view text) {
  buffer_ += text;
  if (buffer_.size() >= kBufferSize) {
    flush();
  }
}

void OutputFile::flush() {
  if (sharesStandardOutput_) {
    std::fflush(stdout); // what was printed comes first
  }
  try {
    file_->write(buffer_);
  } catch (const std::system_error &error) {
    fail(error.code());
  }
  // fail throws, so after a failed write the buffer is kept rather than cleared.
  buffer_.clear();
}

void OutputFile::finish() {
  flush();
  try {
    file_->close();
  } catch (const std::system_error &error) {
    fail(error.code());
  }
}

void OutputFile::putInPlace() {
  if (temporary_.empty()) {
    return;
  }
  std::error_code error;
  // The temporary sits in the target's own folder, so the rename replaces the target in one step.
  fs::rename(temporary_, replaced_, error);
  if (error) {
    fail(error);
  }
  temporary_.clear();
}

void OutputFile::fail(const std::error_code &reason) const {
  throw OutputError(failure(target_, reason.message()));
}

void finishOutputFiles(const std::vector<OutputFile *> &files) {
  // Every file is finished before any is renamed, so a failed write or close throws while every
  // target still holds its old contents.
  for (OutputFile *file : files) {
    file->finish();
  }
  for (OutputFile *file : files) {
    file->putInPlace();
  }
}

void writeOutputFiles(const std::vector<OutputContents> &files) {
  std::vector<std::unique_ptr<OutputFile>> opened;
  std::vector<OutputFile *> all;
  for (const auto &[target, contents] : files) {
    // If a later constructor throws, the OutputFiles already made are destroyed and their
    // temporaries removed.
    opened.push_back(std::make_unique<OutputFile>(target));
    opened.back()->write(contents);
    all.push_back(opened.back().get());
  }
  finishOutputFiles(all);
}

} // namespace tarvex::host
