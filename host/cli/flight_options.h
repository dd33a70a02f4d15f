// Options that `run` and `fly` share: the plug-in file, the target and the start angles.
#pragma once

#include "host/flight/flight.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>

namespace tarvex::host::cli {

struct FlightOptions {
  std::string plugin;
  std::string target;
  std::string startAngles;
};

// Adds the options, their defaults taken from FlightSettings.
void addFlightOptions(CLI::App &command, FlightOptions &options);

// The plug-in named on the command line, or the one built beside this tool.
std::filesystem::path pluginPath(const FlightOptions &options);
// Target and start angles from options the parser has already checked.
FlightSettings flightSettings(const FlightOptions &options);

// Prints "tarvex-host: <message>" and ends the command with exit code 1.
[[noreturn]] void fail(const std::string &message);

} // namespace tarvex::host::cli
