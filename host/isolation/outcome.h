// How an operation run in an isolated child ended, as typed values: its own report over the
// result channel, or what the parent saw of the process. Nothing here is read from the child's
// standard output or error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarvex::isolation {

// The first bytes of one output stream of the child, and how many more there were.
struct CapturedStream {
  std::string kept;
  uint64_t dropped = 0;
};

struct Outcome {
  enum class Kind {
    Finished, // the operation reported its result and the child ended cleanly
    Failed,   // the operation reported a breach
    Crashed,  // a fault, an abort or a signal ended the child
    Exited,   // the child ended with no report, or with an exit status after it
    TimedOut, // the child outlived its time and was ended
    Skipped,  // the child was never started
  };
  Kind kind = Kind::Skipped;
  std::string result;           // Finished: the operation's result; Failed: the breach
  std::string call;             // the call into the plug-in in progress, when one was
  std::optional<uint64_t> seed; // Failed: the seed that replays the breach, when it has one
  std::string crash;            // Crashed: what the child reported ended it; empty for a signal
  unsigned long status = 0;     // Exited: the exit status; Crashed: the signal or exception code
  bool afterResult = false;     // Exited or Crashed after the operation reported its result
  CapturedStream output;        // the child's standard output
  CapturedStream errors;        // the child's standard error
};

} // namespace tarvex::isolation
