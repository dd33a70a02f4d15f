/*
 * Builds the options that run and fly share, then turns the parsed values into FlightSettings and
 * a plug-in path. addFlightOptions first copies a default FlightSettings into the target and
 * start-angle vectors, so the defaults shown in help are the values those vectors hold. Every
 * number given is checked against a limit of 1e9 in size. After parsing, pluginPath and
 * flightSettings read the options back, and fail ends a command through CLI11 with exit code 1.
 */
#include "host/cli/flight_options.h"

#include "host/cli/option_checks.h"
#include "host/loader/plugin_location.h"

#include <cstdio>

namespace tarvex::host::cli {
namespace {

// Beyond this a camera 1000 units from the target loses the precision a flight shows, and far
// beyond it the position overflows to infinity.
constexpr double kNumberLimit = 1e9;

// Joins the numbers with commas in %g form for the help text, so {1.5, -2, 30} becomes
// "1.5,-2,30". %g keeps six significant digits, so a shown default can be rounded.
std::string listed(const std::vector<double> &numbers) {
  std::string text;
  for (const double number : numbers) {
    char item[32];
    std::snprintf(item, sizeof(item), "%s%g", text.empty() ? "" : ",", number);
    text += item;
  }
  return text;
}

// The option takes between fewest and most comma-separated numbers, each checked against
// kNumberLimit. listed runs while numbers still hold the defaults, which is what makes the help
// show them.
void addNumberList(CLI::App &command, const std::string &name, std::vector<double> &numbers,
                   const std::string &help, const std::string &type, int fewest, int most) {
  command.add_option(name, numbers, help)
      ->type_name(type)
      ->delimiter(',')
      ->expected(fewest, most)
      ->check(numberWithin(kNumberLimit))
      ->default_str(listed(numbers));
}

} // namespace

// The defaults must be in options before addNumberList runs, because that function reads them for
// default_str.
void addFlightOptions(CLI::App &command, FlightOptions &options) {
  const FlightSettings defaults;
  options.target = {defaults.target.x, defaults.target.y, defaults.target.z};
  options.startAngles = {defaults.startAngles[0], defaults.startAngles[1]};
  command
      .add_option("plugin", options.plugin,
                  "Plug-in file to load (default: $TARVEX_PLUGIN, else the one built beside "
                  "this tool)")
      ->type_name("PLUGIN");
  addNumberList(command, "--target", options.target,
                "Target point x,y,z; a fourth number is added to its height on every frame",
                "X,Y,Z[,DRIFT]", 3, 4);
  addNumberList(command, "--start-angles", options.startAngles,
                "The two angles (radians) along which the camera is first placed 1000 units "
                "from the target; the plug-in keeps that point's x and y and puts the camera "
                "10 units above the target, so frame 0 shows about 1000*cos(A2): 955 with the "
                "defaults",
                "A1,A2", 2, 2);
  command.add_flag("--no-sandbox", options.unsandboxed,
                   "Fly the plug-in without bubblewrap, with this tool's own minimum isolation "
                   "(as root: as 'nobody')");
  command.add_flag("--verbose", options.verbose,
                   "Show the plug-in's own output after the flight, not only when it fails");
}

// An empty name falls back to defaultPluginPath. A path that exists but is a directory or a
// special file is a usage error. A missing path passes here, and its error comes later from
// whatever opens it. The error_code overloads do not throw; a path that cannot be examined counts
// as not existing.
std::filesystem::path pluginPath(const std::string &named) {
  const std::filesystem::path path =
      named.empty() ? defaultPluginPath() : std::filesystem::path(named);
  std::error_code unknown;
  if (std::filesystem::exists(path, unknown) && !std::filesystem::is_regular_file(path, unknown)) {
    throw CLI::ValidationError(
        "PLUGIN",
        "'" + path.string() + "' is " +
            (std::filesystem::is_directory(path, unknown) ? "a directory" : "a special file") +
            ", not a plug-in library");
  }
  return path;
}

// Depends on the parser having enforced three or four target numbers and exactly two angles, so
// the indexes read here are present. A fourth target number becomes the drift; without one the
// drift is 0.
FlightSettings flightSettings(const FlightOptions &options) {
  FlightSettings settings;
  settings.target = {options.target[0], options.target[1], options.target[2]};
  settings.targetDrift = options.target.size() == 4 ? options.target[3] : 0.0;
  settings.startAngles = {options.startAngles[0], options.startAngles[1]};
  return settings;
}

// The message goes to stderr first, then the RuntimeError hands exit code 1 to CLI11.
void fail(const std::string &message) {
  std::fprintf(stderr, "tarvex-host: %s\n", message.c_str());
  throw CLI::RuntimeError(1);
}

} // namespace tarvex::host::cli
