/*
 * Takes over the terminal with curses for fly and gives it back when the flight ends or a crash
 * signal arrives. Before curses starts, the constructor records the shell's terminal modes. The
 * sequence that restores the screen is prepared right after the screen is set up. A crash handler
 * can then put the terminal back with only tcsetattr and write, and die by the same signal.
 * Termination signals are only recorded, for the fly loop to poll and to raise again after the
 * destructor has restored the terminal and the saved handlers. All of this state sits in
 * file-level statics. hostCodeFor maps curses keys to the plug-in's key codes.
 */
#include "host/cli/fly_terminal.h"

#include "tarvex/tarvex_abi.h"

#include <curses.h>
#include <term.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace tarvex::host::cli {
namespace {

// getch gives ERR after this many milliseconds without a key, so the fly loop checks for signals
// and redraws at least ten times a second.
constexpr int kKeyWaitMilliseconds = 100;
constexpr std::array kTerminationSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array kCrashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Written only by onTermination and read by pendingSignal and reraisePendingSignal.
volatile std::sig_atomic_t caughtSignal = 0;

// What the crash handler needs, ready before any crash: only async-signal-safe calls use it.
termios shellModes{};
char leaveSequence[256] = {};
std::size_t leaveLength = 0;

void onTermination(int signal) { caughtSignal = signal; }

// Restores the shell's modes and writes the leave sequence, both async-signal-safe calls. It then
// resets the handler to the default and raises the signal again, so the process still ends by the
// original signal.
void onCrash(int signal) {
  tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
  [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, leaveSequence, leaveLength);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Appends a terminal capability with its padding ("$<5>") left out.
void appendCapability(const char *name) {
  // tigetstr returns null for an unknown capability and (char *)-1 for a name that is not a string
  // capability; either adds nothing.
  const char *value = tigetstr(const_cast<char *>(name));
  if (value == nullptr || value == reinterpret_cast<const char *>(-1)) {
    return;
  }
  for (const char *cursor = value; *cursor != '\0'; ++cursor) {
    // A "$<" followed somewhere by '>' is skipped up to that '>', and the loop's increment steps
    // past it: "\033[H$<5>" gives "\033[H". At most 255 bytes are kept.
    if (cursor[0] == '$' && cursor[1] == '<' && std::strchr(cursor, '>') != nullptr) {
      cursor = std::strchr(cursor, '>');
      continue;
    }
    if (leaveLength + 1 < sizeof(leaveSequence)) {
      leaveSequence[leaveLength++] = *cursor;
    }
  }
}

// What gives the terminal back: attributes off, cursor shown, keypad mode off, main screen.
void prepareLeaveSequence() {
  // Runs after set_term, because tigetstr reads the current terminal's description.
  leaveLength = 0;
  for (const char *capability : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    appendCapability(capability);
  }
}

struct SavedHandlers {
  std::array<struct sigaction, kTerminationSignals.size()> termination{};
  std::array<struct sigaction, kCrashSignals.size()> crash{};
};
SavedHandlers savedHandlers;
SCREEN *screen = nullptr;

template <std::size_t Count>
void install(const std::array<int, Count> &signals, void (*handler)(int),
             std::array<struct sigaction, Count> &saved) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // The empty mask blocks no other signals while a handler runs.
  action.sa_flags = 0; // no SA_RESTART: a signal ends the wait for a key
  for (std::size_t index = 0; index < Count; ++index) {
    sigaction(signals[index], &action, &saved[index]);
  }
}

template <std::size_t Count>
void restore(const std::array<int, Count> &signals,
             const std::array<struct sigaction, Count> &saved) {
  for (std::size_t index = 0; index < Count; ++index) {
    sigaction(signals[index], &saved[index], nullptr);
  }
}

void restoreHandlers() {
  restore(kTerminationSignals, savedHandlers.termination);
  restore(kCrashSignals, savedHandlers.crash);
}

} // namespace

FlyTerminal::FlyTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error("fly needs a terminal on its input and output; 'tarvex-host run' "
                             "flies without one");
  }
  // Read before newterm, so shellModes holds the shell's modes and not the modes curses sets.
  tcgetattr(STDIN_FILENO, &shellModes);
  caughtSignal = 0;
  install(kTerminationSignals, onTermination, savedHandlers.termination);
  install(kCrashSignals, onCrash, savedHandlers.crash);
  // newterm returns null on failure instead of ending the process. The handlers just installed are
  // then restored before throwing.
  screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    restoreHandlers();
    const char *type = std::getenv("TERM");
    throw std::runtime_error("cannot drive terminal type '" + std::string(type ? type : "") + "'");
  }
  set_term(screen);
  prepareLeaveSequence();
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  // Home and End as VT220 editing keys, which tmux and screen send whatever TERM says.
  define_key("\033[1~", KEY_HOME);
  define_key("\033[4~", KEY_END);
  curs_set(0);
  timeout(kKeyWaitMilliseconds);
}

// endwin gives the screen back before the saved handlers return. Until then, a crash still
// restores the terminal.
FlyTerminal::~FlyTerminal() {
  endwin();
  delscreen(screen);
  screen = nullptr;
  restoreHandlers();
}

// ERR is the key timeout. KEY_RESIZE is absorbed too, so the caller simply redraws.
std::optional<int> FlyTerminal::nextKey() {
  const int key = getch();
  if (key == ERR || key == KEY_RESIZE) {
    return std::nullopt;
  }
  return key;
}

// Captures the modes at call time. When stdin is not a terminal, or its modes cannot be read, the
// restorer does nothing.
std::function<void()> shellTerminalRestorer() {
  termios modes{};
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &modes) != 0) {
    return [] {};
  }
  return [modes] { tcsetattr(STDIN_FILENO, TCSANOW, &modes); };
}

int FlyTerminal::pendingSignal() { return caughtSignal; }

// Resets the signal to its default before raising it, so the process ends as that signal would
// have ended it had no handler been installed.
void FlyTerminal::reraisePendingSignal() {
  if (const int signal = caughtSignal; signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
}

// Any key without a plug-in code, q included, gives nullopt.
std::optional<uint32_t> hostCodeFor(int key) {
  switch (key) {
  case KEY_UP:
    return KeyUp;
  case KEY_LEFT:
    return KeyLeft;
  case KEY_RIGHT:
    return KeyRight;
  case KEY_END:
    return KeyEnd;
  case KEY_DOWN:
    return KeyDown;
  case KEY_HOME:
    return KeyHome;
  case KEY_PPAGE:
    return KeyPageUp;
  case KEY_NPAGE:
    return KeyPageDown;
  case KEY_IC:
    return KeyInsert;
  case KEY_DC:
    return KeyDelete;
  default:
    return std::nullopt;
  }
}

} // namespace tarvex::host::cli
