// Runs this program again with other arguments in a child process, its output captured, ending
// it when it outlives the timeout.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tarvex::validate {

struct ChildEnding {
  enum class Kind { Exited, Crashed, TimedOut };
  Kind kind = Kind::Exited;
  unsigned long code = 0; // exit status, signal number or exception code
  std::string output;     // standard output and error together
};

ChildEnding runThisProgram(const std::vector<std::string> &arguments,
                           std::chrono::milliseconds timeout);

} // namespace tarvex::validate
