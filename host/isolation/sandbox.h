// The sandbox an isolated child runs in. On Linux that is bubblewrap: a new session, namespaces
// of its own (PID, network, IPC, UTS, user), the system read-only, a private /tmp, ended with
// its parent. Without it the child gets this tool's own minimum: a new session, /dev/null as
// input, no other descriptor of the parent, ended with the parent, its leftovers ended by the
// parent as their subreaper.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace tarvex::isolation {

struct Sandbox {
  bool bubblewrap = false;
  std::string unsandboxedBecause; // empty under bubblewrap
};

// Started as root with no sandbox to be had and `allowUnsandboxed` false.
class SandboxRefused : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Bubblewrap when it is installed and a trial sandbox starts, unless `unsandboxed` asks for none;
// else the minimum, which root gets only with `unsandboxed`.
Sandbox chooseSandbox(bool unsandboxed);

// `command` as the sandbox runs it.
std::vector<std::string> sandboxedCommand(const Sandbox &sandbox, std::vector<std::string> command);

} // namespace tarvex::isolation
