/*
 * Builds the command line that runs a child under bubblewrap and picks the sandbox at start-up.
 * chooseSandbox tries bubblewrap with a trial run of /bin/true wrapped by sandboxedCommand, and
 * records in unsandboxedBecause why it settles for none.
 */
#include "host/isolation/sandbox.h"

#include "host/isolation/child_launch.h"

#include <filesystem>

namespace tarvex::isolation {
namespace {

constexpr char kBubblewrap[] = "/usr/bin/bwrap";

} // namespace

std::vector<std::string> sandboxedCommand(const Sandbox &sandbox,
                                          std::vector<std::string> command) {
  if (!sandbox.bubblewrap) {
    return command;
  }
  std::vector<std::string> sandboxed{kBubblewrap,
                                     "--unshare-all",
                                     "--new-session",
                                     "--die-with-parent",
                                     "--ro-bind",
                                     "/",
                                     "/",
                                     "--dev",
                                     "/dev",
                                     "--proc",
                                     "/proc",
                                     "--tmpfs",
                                     "/tmp",
                                     "--setenv",
                                     "TMPDIR",
                                     "/tmp",
                                     "--chdir",
                                     "/tmp"};
  // The private /tmp hides the system's; a tool that lies under it (a checkout or an unpacked
  // build there) keeps its own folder, read-only, so that it can run itself in the sandbox.
  const std::string toolFolder = std::filesystem::path(command.front()).parent_path().string();
  // This is a prefix test. For a tool at /tmp/build/tarvex, the folder /tmp/build is bound
  // read-only at the same place; a tool at /usr/bin/tarvex adds nothing.
  if (toolFolder.rfind("/tmp/", 0) == 0) {
    sandboxed.insert(sandboxed.end(), {"--ro-bind", toolFolder, toolFolder});
  }
  // The separator ends bubblewrap's options, so the command's own arguments are never read as
  // options.
  sandboxed.push_back("--");
  sandboxed.insert(sandboxed.end(), command.begin(), command.end());
  return sandboxed;
}

Sandbox chooseSandbox(bool unsandboxed) {
  Sandbox sandbox;
  // The request for no sandbox is answered first, so it also skips the root check below.
  if (unsandboxed) {
    sandbox.unsandboxedBecause = "--no-sandbox was given";
    return sandbox;
  }
#ifdef _WIN32
  sandbox.unsandboxedBecause = "there is no sandbox on Windows; a job object ends each check";
  return sandbox;
#else
  std::error_code unknown;
  // The error_code overload keeps a failing check from throwing; such a failure then counts as
  // missing.
  if (!std::filesystem::exists(kBubblewrap, unknown)) {
    sandbox.unsandboxedBecause = std::string(kBubblewrap) + " is missing (package bubblewrap)";
  } else {
    const Sandbox trial{true, {}};
    const std::string failure = trialRun(sandboxedCommand(trial, {"/bin/true"}));
    if (failure.empty()) {
      return trial;
    }
    sandbox.unsandboxedBecause = "bubblewrap cannot make its sandbox here: " + failure;
  }
  // Root is refused only when it gets here, that is, when a sandbox was wanted but none could be
  // made.
  if (runsAsRoot()) {
    throw SandboxRefused("started as root and the checks cannot be sandboxed: " +
                         sandbox.unsandboxedBecause + "; --no-sandbox runs them anyway, as nobody");
  }
  return sandbox;
#endif
}

} // namespace tarvex::isolation
