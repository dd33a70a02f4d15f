// Runs this program again with other arguments in a child process, its output captured, ending
// it when it outlives the timeout. The child's log and temporary folder ($TMPDIR, TMP) lie in
// this run's private folder and go when the child has ended, however it ended.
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

#ifndef _WIN32
// In the child: ends this process when its parent ends, or at once when it already has.
void endWithParentProcess();
#endif

} // namespace tarvex::validate
