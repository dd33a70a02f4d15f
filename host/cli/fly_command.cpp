#include "host/cli/commands.h"
#include "host/cli/flight_options.h"
#include "host/cli/fly_terminal.h"
#include "host/cli/fly_view.h"
#include "host/cli/plugin_guard.h"
#include "host/flight/key_script.h"

#include <chrono>
#include <exception>
#include <memory>

namespace tarvex::host::cli {
namespace {

// The host clock in microseconds since the flight began, wrapping as the plug-in expects.
class MicrosecondClock {
public:
  uint32_t now() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
  }

private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::string ignoredKeyNote(int key) {
  return "key " + std::to_string(key) +
         " is not sent to the plug-in; arrows, End, Home, PgUp, PgDn, Ins, Del are, q quits";
}

void flyInteractively(CameraFlight &flight, const std::string &pluginName) {
  const MicrosecondClock clock;
  flight.setClock(clock.now());
  flight.frame();
  std::string note;
  FlyTerminal terminal;
  while (FlyTerminal::pendingSignal() == 0) {
    drawFlyScreen(flight, pluginName, note);
    const std::optional<int> key = terminal.nextKey();
    if (!key) {
      continue;
    }
    if (*key == kQuitKey) {
      break;
    }
    if (!flyScreenFits()) {
      continue;
    }
    const std::optional<uint32_t> code = hostCodeFor(*key);
    note = code ? "" : ignoredKeyNote(*key);
    if (code) {
      flight.setClock(clock.now());
      flight.frame(*code);
    }
  }
}

void fly(const FlightOptions &options) {
  const std::filesystem::path plugin = pluginPath(options.plugin);
  const FlightSettings settings = flightSettings(options);
  try {
    CameraFlight flight(plugin, settings);
    flyInteractively(flight, plugin.filename().string());
  } catch (const std::exception &error) {
    fail(error.what());
  }
  FlyTerminal::reraisePendingSignal();
}

} // namespace

void addFlyCommand(CLI::App &app) {
  auto options = std::make_shared<FlightOptions>();
  auto *command =
      app.add_subcommand("fly", "Fly the plug-in interactively in the terminal (curses)");
  command->footer(
      "Keys: the arrows and End send the camera keys 72, 75, 77, 80 and 79; Home, Page Up,\n"
      "Page Down, Insert and Delete send their own codes 71, 73, 81, 82 and 83, which the\n"
      "plug-in refuses and which undo its reversal of Up. q quits. The host clock counts\n"
      "microseconds, so the plug-in's 500000-unit repeat window for Up is half a second.\n");
  addFlightOptions(*command, *options);
  command->callback([options] {
    pluginPath(options->plugin); // a usage error before the flight's process starts
    runGuardingPluginCalls([&] { fly(*options); }, shellTerminalRestorer());
  });
}

} // namespace tarvex::host::cli
