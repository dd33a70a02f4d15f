// Output files, found as output_destination.h explains. A regular file, or nothing yet, is
// written through a temporary file created exclusively in its folder and renamed onto it once
// every file of the batch has been written, so it is written whole or not at all, and keeps its
// mode and owner; a link that led there stays a link. Anything else (a device, a FIFO, a
// descriptor such as "-" or /dev/stdout) is written directly and never replaced.
#pragma once

#include "host/loader/checked_file.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvex::host {

// The message names the file and the system's reason.
class OutputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class OutputFile {
public:
  // Opens the file, or creates its temporary; throws OutputError.
  explicit OutputFile(std::filesystem::path target);
  // Removes a temporary that was not put in place.
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  const std::filesystem::path &target() const { return target_; }
  // The temporary written in place of the target; empty when the target is written directly.
  const std::filesystem::path &temporary() const { return temporary_; }
  void write(std::string_view text);
  // Writes what is buffered and closes the file.
  void finish();
  // Renames the finished temporary into place, if there is one.
  void putInPlace();

private:
  void createTemporaryFor(const std::filesystem::path &replaced);
  void flush();
  [[noreturn]] void fail(const std::error_code &reason) const;

  std::filesystem::path target_;
  std::filesystem::path temporary_; // empty when written directly
  std::filesystem::path replaced_;  // what the temporary is renamed onto
  bool sharesStandardOutput_ = false;
  std::optional<CheckedFile> file_;
  std::string buffer_;
};

// Finishes every file, then puts every one in place.
void finishOutputFiles(const std::vector<OutputFile *> &files);

using OutputContents = std::pair<std::filesystem::path, std::string>; // path, contents

void writeOutputFiles(const std::vector<OutputContents> &files);

} // namespace tarvex::host
