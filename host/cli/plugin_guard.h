// Runs a command that calls into a plug-in so that the plug-in cannot end the tool unreported:
// a crash, an exit() or a kill during a call into the plug-in becomes exit code 1 with a message
// naming that call. On POSIX the command runs in a child process that writes to the same
// standard output and files; the parent only waits and reports. On Windows it runs in-process
// under an exception filter and an exit handler.
#pragma once

#include <functional>

namespace tarvex::host::cli {

// `command` ends by returning or by throwing CLI::RuntimeError; `restoreTerminal` runs before a
// report when the command could not end on its own terms. Throws CLI::RuntimeError for a
// non-zero exit code.
void runGuardingPluginCalls(const std::function<void()> &command,
                            const std::function<void()> &restoreTerminal = {});

} // namespace tarvex::host::cli
