// Output files written whole or not at all: each goes to a temporary file beside its target
// and is renamed into place only once every file of the batch has been written.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tarvex::host {

// The message names the file and the system's reason.
class OutputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

using OutputFile = std::pair<std::filesystem::path, std::string>; // path, contents

void writeOutputFiles(const std::vector<OutputFile> &files);

} // namespace tarvex::host
