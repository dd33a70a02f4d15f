// Output files. A path that names a regular file, or nothing yet, is written through a temporary
// file created exclusively beside it and renamed into place once every file of the batch has
// been written, so it is written whole or not at all. Anything else (a device, a FIFO, "-" for
// standard output) is written directly and never replaced.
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
  void flush();
  [[noreturn]] void fail(const std::error_code &reason) const;

  std::filesystem::path target_;
  std::filesystem::path temporary_; // empty when written directly
  std::optional<CheckedFile> file_;
  std::string buffer_;
};

// Finishes every file, then puts every one in place.
void finishOutputFiles(const std::vector<OutputFile *> &files);

using OutputContents = std::pair<std::filesystem::path, std::string>; // path, contents

void writeOutputFiles(const std::vector<OutputContents> &files);

} // namespace tarvex::host
