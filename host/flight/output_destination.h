// Where an output path leads. Links this user or root owns are followed to the file they name;
// a link anyone else owns is not followed and is itself replaced. "-", /dev/fd/N and
// /proc/self/fd/N (the target of /dev/stdout) name a descriptor of this process.
#pragma once

#include <filesystem>

namespace tarvex::host {

struct OutputDestination {
  enum class Kind {
    Replaced,   // a regular file, a folder, nothing yet, or what another user put there
    Direct,     // a device or FIFO of this user or root: opened and written as it is
    Descriptor, // written to `descriptor` of this process
  };
  Kind kind;
  std::filesystem::path path; // with trusted links followed
  int descriptor = -1;
};

// Throws std::system_error (e.g. too many levels of links).
OutputDestination outputDestination(const std::filesystem::path &named);

// True when writing `output` would replace `file`: the same path once links are followed, or
// the same file under another name. False when the output cannot be written at all.
bool outputReplaces(const std::filesystem::path &output, const std::filesystem::path &file);

} // namespace tarvex::host
