/*
 * Turns endings that cannot unwind in the check child into one report to the parent, then ends the
 * process with exit code 70. reportFatalEndings installs every route: the fatal-breach handler,
 * signal or unhandled-exception handlers, an atexit hook, and a sanitizer death callback in
 * sanitizer builds. Each route builds a short text in a static buffer and passes it, with the call
 * in progress, to isolation::reportToParent. A fault on a registered guard page is reported as
 * Failed, naming the region; any other fault is reported as Crashed.
 */
#include "host/validate/crash_reporter.h"

#include "host/isolation/child_side.h"
#include "host/loader/call_in_progress.h"
#include "host/validate/fatal_breach.h"
#include "host/validate/guarded_memory.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
#define TARVEX_SANITIZER_DEATH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define TARVEX_SANITIZER_DEATH 1
#endif
#endif

#ifdef TARVEX_SANITIZER_DEATH
#include <sanitizer/common_interface_defs.h>
#endif

namespace tarvex::validate {
namespace {

constexpr int kFatalExit = 70;

// Only async-signal-safe calls from here on: these run in fault handlers.
void report(isolation::ReportKind kind, const char *first, const char *second = "",
            const char *third = "") {
  // A static buffer avoids stack and heap use inside handlers; it is reset on each call. The
  // strncat limit is the room left minus the terminator, so overlong parts are cut instead of
  // overflowing.
  static char text[isolation::kMostReportText];
  text[0] = '\0';
  for (const char *part : {first, second, third}) {
    std::strncat(text, part, sizeof(text) - std::strlen(text) - 1);
  }
  isolation::reportToParent(kind, text, host::callInProgress());
}

[[noreturn]] void endProcess() {
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), kFatalExit);
#endif
  // _exit skips atexit handlers, so onExitDuringCheck does not run again as the process ends.
  _exit(kFatalExit);
}

void reportFault(const void *address, const char *what) {
  if (const char *region = guardedRegionAt(address); region != nullptr) {
    report(isolation::ReportKind::Failed, host::callInProgress(),
           " touched memory past the end of ", region);
  } else {
    report(isolation::ReportKind::Crashed, what);
  }
  endProcess();
}

// The check ends with _Exit, so an exit handler runs only when the plug-in calls exit().
void onExitDuringCheck() {
  report(isolation::ReportKind::Crashed, "the plug-in called exit()");
  endProcess();
}

void endWithBreach(const char *message) {
  // Flushes output the check printed so it reaches the log before the process ends.
  std::fflush(stdout);
  report(isolation::ReportKind::Failed, message);
  endProcess();
}

#ifdef TARVEX_SANITIZER_DEATH
void reportSanitizerDeath() { report(isolation::ReportKind::Crashed, "sanitizer report"); }
#endif

#ifdef _WIN32
LONG WINAPI onException(EXCEPTION_POINTERS *exception) {
  const EXCEPTION_RECORD &record = *exception->ExceptionRecord;
  char what[48];
  std::snprintf(what, sizeof(what), "exception 0x%08lX",
                static_cast<unsigned long>(record.ExceptionCode));
  const void *address = nullptr;
  if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
    // For an access violation, the second parameter is the address of the data that could not be
    // accessed.
    address = reinterpret_cast<const void *>(record.ExceptionInformation[1]);
  }
  reportFault(address, what);
  // Not reached, since reportFault ends the process.
  return EXCEPTION_EXECUTE_HANDLER;
}

void installFaultHandlers() { SetUnhandledExceptionFilter(onException); }
#else
const char *signalName(int signal) {
  switch (signal) {
  case SIGSEGV:
    return "segmentation fault";
  case SIGBUS:
    return "bus error";
  case SIGFPE:
    return "arithmetic exception";
  case SIGILL:
    return "illegal instruction";
  default:
    // SIGABRT is the only other signal installed below, so it lands here.
    return "abort";
  }
}

void onSignal(int signal, siginfo_t *info, void *) {
  // si_addr holds the faulting data address only for memory faults; for SIGFPE and SIGILL it is an
  // instruction address, so it is not looked up among the guard pages.
  const bool memoryFault = signal == SIGSEGV || signal == SIGBUS;
  reportFault(memoryFault ? info->si_addr : nullptr, signalName(signal));
}

void installFaultHandlers() {
  // A stack of its own, so that a stack overflow is reported too.
  static char alternateStack[1 << 16];
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof(alternateStack);
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = onSignal;
  // SA_ONSTACK runs the handler on the alternate stack; SA_SIGINFO supplies the siginfo_t that
  // onSignal reads.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    sigaction(signal, &action, nullptr);
  }
}
#endif

} // namespace

void reportFatalEndings() {
  setFatalBreachHandler(endWithBreach);
  installFaultHandlers();
  // Catches the plug-in calling exit(), since the check's own ending uses _Exit and skips this
  // handler.
  std::atexit(onExitDuringCheck);
#ifdef TARVEX_SANITIZER_DEATH
  __sanitizer_set_death_callback(reportSanitizerDeath);
#endif
}

} // namespace tarvex::validate
