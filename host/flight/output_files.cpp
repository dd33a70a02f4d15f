#include "host/flight/output_files.h"

#include "host/loader/process_id.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace tarvex::host {
namespace {

namespace fs = std::filesystem;

fs::path temporaryBeside(const fs::path &target, std::size_t index) {
  std::string name = ".";
  name += target.filename().string();
  name += ".tmp-" + std::to_string(currentProcessId()) + "-" + std::to_string(index);
  return target.parent_path() / name;
}

std::string failure(const fs::path &target, const std::string &reason) {
  std::string message = "cannot write '";
  message += target.string();
  message += "': ";
  message += reason;
  return message;
}

void writeTemporary(const fs::path &temporary, const fs::path &target,
                    const std::string &contents) {
  std::FILE *file = std::fopen(temporary.string().c_str(), "wb");
  if (file == nullptr) {
    throw OutputError(failure(target, std::strerror(errno)));
  }
  const bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  const int writeError = errno;
  if (std::fclose(file) != 0 || !written) {
    const int error = written ? errno : writeError;
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw OutputError(failure(target, std::strerror(error)));
  }
}

void removeAll(const std::vector<fs::path> &temporaries) {
  for (const fs::path &temporary : temporaries) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
  }
}

} // namespace

void writeOutputFiles(const std::vector<OutputFile> &files) {
  std::vector<fs::path> temporaries;
  try {
    for (const auto &[target, contents] : files) {
      if (target.filename().empty()) {
        throw OutputError(failure(target, "not a file name"));
      }
      std::error_code ignored;
      if (fs::is_directory(target, ignored)) {
        throw OutputError(failure(target, "it is a folder"));
      }
      const fs::path temporary = temporaryBeside(target, temporaries.size());
      writeTemporary(temporary, target, contents);
      temporaries.push_back(temporary);
    }
    for (std::size_t index = 0; index < files.size(); ++index) {
      std::error_code error;
      fs::rename(temporaries[index], files[index].first, error);
      if (error) {
        throw OutputError(failure(files[index].first, error.message()));
      }
    }
  } catch (...) {
    removeAll(temporaries);
    throw;
  }
}

} // namespace tarvex::host
