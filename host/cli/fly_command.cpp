/*
 * Runs the interactive fly subcommand. One thread runs the plug-in in a child process through
 * IsolatedFlight, while the main thread draws the curses screen and writes key requests to a pipe
 * the child reads. SharedFlight, guarded by its mutex, carries the label, the frames and the end
 * of the flight between the two threads. Its condition variable wakes a waiting key when a frame
 * arrives or the child ends. A first request without a key must produce a frame before the
 * terminal is taken. Closing the pipe ends the flight, and the thread is then joined.
 */
#include "host/cli/commands.h"
#include "host/cli/flight_options.h"
#include "host/cli/fly_terminal.h"
#include "host/cli/fly_view.h"
#include "host/cli/isolated_flight.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace tarvex::host::cli {
namespace {

// How long a key may wait for the plug-in's frame before the screen is drawn again.
constexpr auto kFrameWait = std::chrono::seconds(2);

// The host clock in microseconds since the flight began, wrapping as the plug-in expects.
class MicrosecondClock {
public:
  // Microseconds since construction, cut to 32 bits, so the clock wraps after 2^32 µs, about 71.6
  // minutes.
  uint32_t now() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
  }

private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Shown under the screen when a key has no plug-in code; it lists the keys that do.
std::string ignoredKeyNote(int key) {
  return "key " + std::to_string(key) +
         " is not sent to the plug-in; arrows, End, Home, PgUp, PgDn, Ins, Del are, q quits";
}

// The flight as the child reports it, shared between the thread that waits for the child and
// the one that drives the terminal.
struct SharedFlight {
  std::mutex lock;
  std::condition_variable changed;
  std::string label;
  std::vector<FrameRecord> frames;
  // Set once by the child thread, whether fly returned or threw. Both the wait and the draw loop
  // check it, so neither keeps waiting on a child that is gone.
  bool ended = false;
  // Empty unless the flight threw FlightFailure; its message becomes the command's failure.
  std::string failure;
  std::string pluginOutput;
};

class KeyPipe {
public:
  // Both ends are opened close-on-exec. If the pipe cannot be made, the constructor throws.
  KeyPipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      throw std::runtime_error("cannot make a pipe for the flight");
    }
    read_ = ends[0];
    write_ = ends[1];
  }
  // closeWriting sets write_ to -1, so an end already closed by hand is not closed twice.
  ~KeyPipe() {
    closeWriting();
    close(read_);
  }
  int readEnd() const { return read_; }
  // A single write; anything short of the whole message counts as failure.
  bool send(const std::string &message) const {
    return write(write_, message.data(), message.size()) == ssize_t(message.size());
  }
  // The child's input ends, and with it the flight.
  void closeWriting() {
    if (write_ >= 0) {
      close(write_);
      write_ = -1;
    }
  }

private:
  int read_ = -1;
  int write_ = -1;
};

// Sends a frame request and waits until its frame arrives or the child ends.
void requestFrame(SharedFlight &shared, const KeyPipe &keys, std::optional<uint32_t> code,
                  uint32_t clock) {
  // The frame count is taken before sending, so a frame that arrives before the wait starts still
  // satisfies the predicate. The lock is released around the write so the child thread can add
  // frames meanwhile. A failed send waits for nothing, and the wait gives up after kFrameWait.
  std::unique_lock<std::mutex> held(shared.lock);
  const std::size_t before = shared.frames.size();
  held.unlock();
  if (!keys.send(interactiveKey(code, clock))) {
    return;
  }
  held.lock();
  shared.changed.wait_for(held, kFrameWait,
                          [&] { return shared.ended || shared.frames.size() > before; });
}

// Runs until a termination signal is caught, the child ends, or q is pressed. Each pass draws
// under the lock, then waits for a key outside it, so frames can arrive during the wait. Keys are
// dropped while the screen is too small. A key without a code only sets the note shown on the next
// draw.
void flyInteractively(SharedFlight &shared, const KeyPipe &keys, const std::string &pluginName,
                      const MicrosecondClock &clock) {
  std::string note;
  FlyTerminal terminal;
  while (FlyTerminal::pendingSignal() == 0) {
    {
      const std::lock_guard<std::mutex> held(shared.lock);
      if (shared.ended) {
        return;
      }
      drawFlyScreen(shared.label, shared.frames, pluginName, note);
    }
    const std::optional<int> key = terminal.nextKey();
    if (!key) {
      continue;
    }
    if (*key == kQuitKey) {
      return;
    }
    if (!flyScreenFits()) {
      continue;
    }
    const std::optional<uint32_t> code = hostCodeFor(*key);
    note = code ? "" : ignoredKeyNote(*key);
    if (code) {
      requestFrame(shared, keys, code, clock.now());
    }
  }
}

void fly(const FlightOptions &options) {
  const std::filesystem::path plugin = pluginPath(options.plugin);
  const FlightSettings settings = flightSettings(options);
  IsolatedFlight flight(plugin, options.unsandboxed, options.verbose);
  KeyPipe keys;
  SharedFlight shared;
  // The child thread owns the flight. Both callbacks take the lock. Its last step marks the flight
  // ended and notifies even after a FlightFailure, so a pending requestFrame stops waiting.
  std::thread child([&] {
    std::string failure, output;
    try {
      output = flight.fly(
          interactiveFlightArguments(settings),
          [&](const std::string &label) {
            const std::lock_guard<std::mutex> held(shared.lock);
            shared.label = label;
          },
          [&](const FrameRecord &frame) {
            const std::lock_guard<std::mutex> held(shared.lock);
            shared.frames.push_back(frame);
            shared.changed.notify_all();
          },
          keys.readEnd());
    } catch (const FlightFailure &ended) {
      failure = ended.what();
      output = ended.pluginOutput;
    }
    const std::lock_guard<std::mutex> held(shared.lock);
    shared.ended = true;
    shared.failure = failure;
    shared.pluginOutput = output;
    shared.changed.notify_all();
  });
  const MicrosecondClock clock;
  // The first request carries no key. If no frame came, or the child already ended, the flight
  // never started and the terminal is never taken.
  requestFrame(shared, keys, std::nullopt, clock.now());
  bool started = false;
  {
    const std::lock_guard<std::mutex> held(shared.lock);
    started = !shared.ended && !shared.frames.empty();
  }
  std::string terminalFailure;
  if (started) {
    try {
      flyInteractively(shared, keys, plugin.filename().string(), clock);
    } catch (const std::exception &error) {
      terminalFailure = error.what();
    }
  }
  // The child's input ends here, and with it the flight; join waits for that.
  keys.closeWriting();
  child.join();
  // The plug-in's output is printed after the terminal has been given back. A terminal failure is
  // reported before the child's failure. A signal caught during the flight is raised again only
  // when neither failure ended the command.
  std::fprintf(stderr, "%s", shared.pluginOutput.c_str());
  if (!terminalFailure.empty()) {
    fail(terminalFailure);
  }
  if (!shared.failure.empty()) {
    fail(shared.failure);
  }
  FlyTerminal::reraisePendingSignal();
}

} // namespace

// The options live in a shared_ptr so the callback, which runs after parsing, still has them once
// addFlyCommand has returned.
void addFlyCommand(CLI::App &app) {
  auto options = std::make_shared<FlightOptions>();
  auto *command =
      app.add_subcommand("fly", "Fly the plug-in interactively in the terminal (curses)");
  command->footer(
      "Keys: the arrows and End send the camera keys 72, 75, 77, 80 and 79; Home, Page Up,\n"
      "Page Down, Insert and Delete send their own codes 71, 73, 81, 82 and 83, which the\n"
      "plug-in refuses and which undo its reversal of Up. q quits. The host clock counts\n"
      "microseconds, so the plug-in's 500000-unit repeat window for Up is half a second.\n"
      "The plug-in runs in a sandboxed child process without the terminal (see 'validate\n"
      "--help'); this process draws the screen and sends it the keys.\n");
  addFlightOptions(*command, *options);
  command->callback([options] {
    pluginPath(options->plugin); // a usage error before the flight's process starts
    fly(*options);
  });
}

} // namespace tarvex::host::cli
