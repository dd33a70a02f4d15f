// A flight of the plug-in in an isolated child (see host/isolation): the child makes only the
// calls into the plug-in and hands over the label and each frame; this process prints, draws and
// writes every file.
#pragma once

#include "host/flight/flight.h"
#include "host/flight/output_files.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvex::host::cli {

using LabelSink = std::function<void(const std::string &label)>;

// A flight that ended early: why, and the plug-in's own output, shown under the message.
class FlightFailure : public std::runtime_error {
public:
  FlightFailure(const std::string &message, std::string output)
      : std::runtime_error(message), pluginOutput(std::move(output)) {}
  std::string pluginOutput;
};

class IsolatedFlight {
public:
  // Reads the plug-in and readies the sandbox, or ends the command with "tarvex-host: ..." and
  // exit code 1; says once on stderr when there is no sandbox.
  IsolatedFlight(const std::filesystem::path &plugin, bool unsandboxed, bool verbose);
  ~IsolatedFlight();
  IsolatedFlight(const IsolatedFlight &) = delete;
  IsolatedFlight &operator=(const IsolatedFlight &) = delete;

  // Flies with the child's `arguments` (from scriptedFlightArguments or
  // interactiveFlightArguments); `input` becomes the child's standard input when not -1. Answers
  // the plug-in's output to show (with --verbose) once the child has ended cleanly; throws
  // FlightFailure otherwise.
  std::string fly(const std::vector<std::string> &arguments, const LabelSink &onLabel,
                  const FrameSink &onFrame, int input = -1);

private:
  struct State;
  std::unique_ptr<State> state_;
};

// The child's arguments for a flight through the key script, and for one that takes key codes
// and clock values from its standard input.
std::vector<std::string> scriptedFlightArguments(const FlightSettings &settings,
                                                 const std::string &script);
std::vector<std::string> interactiveFlightArguments(const FlightSettings &settings);

// What a child reads from its input for one interactive frame: the key code and the clock.
std::string interactiveKey(std::optional<uint32_t> code, uint32_t clock);

// The hidden subcommand the child runs.
void addFlightChildCommand(CLI::App &app);

// The temporaries of these output files are removed when a signal ends the run.
class RemovedOnSignal {
public:
  explicit RemovedOnSignal(const std::vector<OutputFile *> &files);
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal &) = delete;
  RemovedOnSignal &operator=(const RemovedOnSignal &) = delete;

private:
  std::vector<int> slots_;
};

// The camera's label as the terminal shows it.
std::string shownLabel(const std::string &label);

} // namespace tarvex::host::cli
