#include "host/flight/output_files.h"

#include "host/loader/process_id.h"

#include <cstdio>
#include <memory>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvex::host {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBufferSize = 1 << 16;

enum class Destination { Replaced, Direct };

std::string failure(const fs::path &target, const std::string &reason) {
  return "cannot write '" + target.string() + "': " + reason;
}

#ifdef _WIN32
Destination destinationOf(const fs::path &target) {
  std::error_code missing;
  const fs::file_status status = fs::status(target, missing);
  return missing || fs::is_regular_file(status) ? Destination::Replaced : Destination::Direct;
}
#else
// Only what this user or root owns is followed or written directly: a link or a special file
// another user put in the way is replaced like a regular file.
bool trusted(const struct stat &info) { return info.st_uid == geteuid() || info.st_uid == 0; }

Destination destinationOf(const fs::path &target) {
  struct stat info {};
  if (lstat(target.c_str(), &info) != 0) {
    return Destination::Replaced;
  }
  if (S_ISLNK(info.st_mode)) {
    if (!trusted(info) || stat(target.c_str(), &info) != 0) {
      return Destination::Replaced;
    }
  }
  return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) || !trusted(info) ? Destination::Replaced
                                                                          : Destination::Direct;
}
#endif

fs::path temporaryBeside(const fs::path &target, unsigned attempt) {
  std::string name(".");
  name += target.filename().string();
  name += ".tmp-" + std::to_string(currentProcessId()) + "-" + std::to_string(attempt);
  return target.parent_path() / name;
}

} // namespace

OutputFile::OutputFile(fs::path target) : target_(std::move(target)) {
  if (target_ == "-") {
    file_.emplace(CheckedFile::standardOutput());
    return;
  }
  if (target_.filename().empty()) {
    throw OutputError(failure(target_, "not a file name"));
  }
  std::error_code ignored;
  if (fs::is_directory(target_, ignored)) {
    throw OutputError(failure(target_, "it is a folder"));
  }
  try {
    if (destinationOf(target_) == Destination::Direct) {
      file_.emplace(CheckedFile::openExisting(target_));
      return;
    }
    // A name someone else took is skipped: the file is only ever one this run created.
    for (unsigned attempt = 0;; ++attempt) {
      try {
        // Readable as any new file would be: the umask decides.
        file_.emplace(CheckedFile::createExclusive(temporaryBeside(target_, attempt), 0666));
        temporary_ = temporaryBeside(target_, attempt);
        return;
      } catch (const std::system_error &error) {
        if (error.code() != std::errc::file_exists || attempt == 100) {
          throw;
        }
      }
    }
  } catch (const std::system_error &error) {
    fail(error.code());
  }
}

OutputFile::~OutputFile() {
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
  if (target_ == "-") {
    std::fflush(stdout); // what was printed comes first
  }
  try {
    file_->write(buffer_);
  } catch (const std::system_error &error) {
    fail(error.code());
  }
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
  fs::rename(temporary_, target_, error);
  if (error) {
    fail(error);
  }
  temporary_.clear();
}

void OutputFile::fail(const std::error_code &reason) const {
  throw OutputError(failure(target_, reason.message()));
}

void finishOutputFiles(const std::vector<OutputFile *> &files) {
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
    opened.push_back(std::make_unique<OutputFile>(target));
    opened.back()->write(contents);
    all.push_back(opened.back().get());
  }
  finishOutputFiles(all);
}

} // namespace tarvex::host
