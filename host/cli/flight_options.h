// Options that `run` and `fly` share: the plug-in file, the target and the start angles.
#pragma once

#include "host/flight/flight.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace tarvex::host::cli {

struct FlightOptions {
  std::string plugin;
  std::vector<double> target;
  std::vector<double> startAngles;
  bool unsandboxed = false; // the plug-in's child without bubblewrap
  bool verbose = false;     // the plug-in's own output shown after the flight
};

// Adds the options, their defaults taken from FlightSettings.
void addFlightOptions(CLI::App &command, FlightOptions &options);

// The plug-in named on the command line, else $TARVEX_PLUGIN, else the one built beside this
// tool; a usage error when it names a directory or another file that is no regular file.
std::filesystem::path pluginPath(const std::string &named);
// Target and start angles from options the parser has already checked.
FlightSettings flightSettings(const FlightOptions &options);

// Prints "tarvex-host: <message>" and ends the command with exit code 1.
[[noreturn]] void fail(const std::string &message);

} // namespace tarvex::host::cli
