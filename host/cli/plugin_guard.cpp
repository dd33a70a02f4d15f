/*
 * Runs a command so that a plug-in crash, a plug-in exit or a stopping signal is reported with the
 * call in progress. On POSIX it forks: the child runs the command and keeps its call description
 * in an anonymous shared page, and it sets `finished` once the command has returned. The parent
 * waits, forwarding SIGTERM and SIGHUP, then reportedEnding reads the status and the page. On
 * Windows it runs in process with an unhandled-exception filter and an atexit hook.
 * runGuardingPluginCalls turns a nonzero code into a CLI::RuntimeError.
 */
#include "host/cli/plugin_guard.h"

#include "host/cli/standard_output.h"
#include "host/loader/call_in_progress.h"
#include "host/loader/private_folder.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#endif

namespace tarvex::host::cli {
namespace {

// Only CLI::RuntimeError becomes an exit code; other exceptions propagate.
int exitCodeOf(const std::function<void()> &command) {
  try {
    command();
    return 0;
  } catch (const CLI::RuntimeError &failure) {
    return failure.get_exit_code();
  }
}

#ifdef _WIN32
bool inPluginCall() { return std::strcmp(callInProgress(), kNoCall) != 0; }

LONG WINAPI onException(EXCEPTION_POINTERS *exception) {
  std::fprintf(stderr, "tarvex-host: the plug-in crashed (exception 0x%08lX) during %s\n",
               static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode),
               callInProgress());
  std::fflush(stderr);
  // Ends the process at once with status 1, without unwinding.
  TerminateProcess(GetCurrentProcess(), 1);
  return EXCEPTION_EXECUTE_HANDLER;
}

// Runs from atexit. If exit was called inside a plug-in call, it prints the message and leaves
// with _exit so that no further handlers run.
void onExitDuringCall() {
  if (inPluginCall()) {
    std::fprintf(stderr, "tarvex-host: the plug-in ended the process during %s\n",
                 callInProgress());
    std::fflush(stderr);
    _exit(1);
  }
}

int guardedExitCode(const std::function<void()> &command, const std::function<void()> &) {
  SetUnhandledExceptionFilter(onException);
  std::atexit(onExitDuringCall);
  return exitCodeOf(command);
}
#else
// Shared with the child: the call it is making and whether it ended on its own terms.
struct SharedState {
  // The child's current call description, read by the parent after the child ends.
  char call[kCallDescriptionSize];
  // Set only after the command returned normally; a zero here marks an exit from inside the
  // command.
  volatile std::sig_atomic_t finished;
};

// Read by forwardToChild in signal context; 0 while no child is waited for.
volatile pid_t childId = 0;

void forwardToChild(int signal) {
  if (childId > 0) {
    kill(childId, signal);
  }
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

bool isTermination(int signal) {
  return signal == SIGINT || signal == SIGTERM || signal == SIGHUP || signal == SIGQUIT ||
         signal == SIGPIPE;
}

[[noreturn]] void runChild(const std::function<void()> &command, SharedState &shared,
                           pid_t parent) {
#ifdef __linux__
  // The child is killed if the parent dies. The getppid check below catches a parent that died
  // before this call took effect.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  if (getppid() != parent) {
    _exit(1);
  }
  for (const int signal : kCrashSignals) { // ended by the signal itself, for the parent to see
    std::signal(signal, SIG_DFL);
  }
  keepCallInProgressIn(shared.call);
  const int code = standardOutputClosed(exitCodeOf(command));
  shared.finished = 1;
  std::exit(code);
}

// Waits with SIGTERM and SIGHUP passed on to the child; SIGINT and SIGQUIT, which the terminal
// sends to the child as well, are left to it.
int waitForChild(pid_t child) {
  childId = child;
  // SIGINT and SIGQUIT are ignored in the parent, so it outlives the child and can report.
  const std::pair<int, void (*)(int)> whileWaiting[] = {
      {SIGTERM, forwardToChild}, {SIGHUP, forwardToChild}, {SIGINT, SIG_IGN}, {SIGQUIT, SIG_IGN}};
  struct sigaction saved[std::size(whileWaiting)];
  for (std::size_t index = 0; index < std::size(whileWaiting); ++index) {
    struct sigaction action {};
    action.sa_handler = whileWaiting[index].second;
    sigemptyset(&action.sa_mask);
    sigaction(whileWaiting[index].first, &action, &saved[index]);
  }
  int status = 0;
  // Forwarded signals interrupt waitpid with EINTR, so it is retried.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  for (std::size_t index = 0; index < std::size(whileWaiting); ++index) {
    sigaction(whileWaiting[index].first, &saved[index], nullptr);
  }
  childId = 0;
  return status;
}

int reportedEnding(int status, const SharedState &shared,
                   const std::function<void()> &restoreTerminal) {
  // Only an exit after the command returned keeps its own code with no message.
  if (WIFEXITED(status) && shared.finished) {
    return WEXITSTATUS(status);
  }
  const bool duringCall = std::strcmp(shared.call, kNoCall) != 0;
  // The terminal is restored before any message is printed.
  if (restoreTerminal) {
    restoreTerminal();
  }
  if (WIFEXITED(status)) {
    std::fprintf(stderr, "tarvex-host: the plug-in ended the process (exit status %d) during %s\n",
                 WEXITSTATUS(status), shared.call);
    return 1;
  }
  const int signal = WTERMSIG(status);
  // The same signal is raised again with its default action, so this process ends the way the
  // child did. The message is printed only when a call was in progress. The return is reached only
  // if the raise does not end the process.
  if (isTermination(signal)) {
    if (duringCall) {
      std::fprintf(stderr, "tarvex-host: stopped by signal %d (%s) during %s\n", signal,
                   strsignal(signal), shared.call);
    }
    std::fflush(stderr);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return 1;
  }
  std::fprintf(stderr, "tarvex-host: %s (signal %d: %s) during %s\n",
               duringCall ? "the plug-in crashed" : "the flight crashed", signal, strsignal(signal),
               shared.call);
  return 1;
}

int guardedExitCode(const std::function<void()> &command,
                    const std::function<void()> &restoreTerminal) {
  void *memory =
      mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    std::fprintf(stderr, "tarvex-host: cannot share memory with a child process: %s\n",
                 std::strerror(errno));
    return 1;
  }
  // Value-initialized, so `finished` starts at 0; the call then starts as kNoCall.
  auto &shared = *new (memory) SharedState{};
  std::memcpy(shared.call, kNoCall, sizeof(kNoCall));
  // Made here, so that the parent removes it however the child ends.
  std::shared_ptr<PrivateFolder> folder;
  try {
    folder = PrivateFolder::hold();
  } catch (const std::exception &failure) {
    std::fprintf(stderr, "tarvex-host: %s\n", failure.what());
    munmap(memory, sizeof(SharedState));
    return 1;
  }
  // Flushed before fork, so buffered output is not written by both processes.
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "tarvex-host: cannot start a child process: %s\n", std::strerror(errno));
    return 1;
  }
  if (child == 0) {
    runChild(command, shared, parent);
  }
  // Waits for the child, then reads its ending and the shared page, restoring the terminal on any
  // ending that is reported.
  const int code = reportedEnding(waitForChild(child), shared, restoreTerminal);
  munmap(memory, sizeof(SharedState));
  return code;
}
#endif

} // namespace

// Throws CLI::RuntimeError with the code so the command ends with it; a zero code returns
// normally.
void runGuardingPluginCalls(const std::function<void()> &command,
                            const std::function<void()> &restoreTerminal) {
  if (const int code = guardedExitCode(command, restoreTerminal); code != 0) {
    throw CLI::RuntimeError(code);
  }
}

} // namespace tarvex::host::cli
