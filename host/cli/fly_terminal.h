// The terminal of an interactive flight: curses set up on construction and the terminal given
// back on destruction, on SIGINT, SIGTERM, SIGHUP and SIGQUIT (which end the flight), and on a
// crash (restored from the signal handler, then the signal takes its course).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace tarvex::host::cli {

class FlyTerminal {
public:
  FlyTerminal(); // throws when the terminal cannot be set up
  ~FlyTerminal();
  FlyTerminal(const FlyTerminal &) = delete;
  FlyTerminal &operator=(const FlyTerminal &) = delete;

  // The next key, or none after a short wait or when the window changed size.
  std::optional<int> nextKey();
  // A termination signal that arrived, or 0.
  static int pendingSignal();
  // Raises the signal that ended the flight again, with its default action, once the
  // terminal is back.
  static void reraisePendingSignal();
};

// Sets the terminal's modes back to what they are now when called, for a flight that ended
// without restoring them; the screen itself the flight's own crash handler gives back.
std::function<void()> shellTerminalRestorer();

// The code the host sends for a curses key: arrows and End the camera keys, Home, Page Up,
// Page Down, Insert and Delete their own scan codes; none for any other key.
std::optional<uint32_t> hostCodeFor(int key);

inline constexpr int kQuitKey = 'q';

} // namespace tarvex::host::cli
