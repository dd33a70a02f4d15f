#include "host/cli/flight_options.h"

#include "host/flight/number_list.h"
#include "host/loader/plugin_location.h"

#include <cstdio>
#include <initializer_list>

namespace tarvex::host::cli {
namespace {

// A CLI11 check: empty when the list is well formed, else the reason.
CLI::Validator numberList(std::size_t fewest, std::size_t most) {
  return CLI::Validator(
      [fewest, most](std::string &text) -> std::string {
        try {
          parseNumberList(text, fewest, most);
          return {};
        } catch (const NumberListError &error) {
          return error.what();
        }
      },
      "");
}

std::string joined(std::initializer_list<double> numbers) {
  std::string text;
  for (const double number : numbers) {
    char item[32];
    std::snprintf(item, sizeof(item), "%s%g", text.empty() ? "" : ",", number);
    text += item;
  }
  return text;
}

} // namespace

void addFlightOptions(CLI::App &command, FlightOptions &options) {
  const FlightSettings defaults;
  options.target = joined({defaults.target.x, defaults.target.y, defaults.target.z});
  options.startAngles = joined({defaults.startAngles[0], defaults.startAngles[1]});
  command
      .add_option("plugin", options.plugin,
                  "Plug-in file to load (default: $TARVEX_PLUGIN, else the one built beside "
                  "this tool)")
      ->type_name("PLUGIN");
  command
      .add_option("--target", options.target,
                  "Target point x,y,z; a fourth number is added to its height on every frame")
      ->type_name("X,Y,Z[,DRIFT]")
      ->check(numberList(3, 4))
      ->capture_default_str();
  command
      .add_option("--start-angles", options.startAngles,
                  "The two angles (radians) at which the camera is first placed, 1000 units "
                  "from the target")
      ->type_name("A1,A2")
      ->check(numberList(2, 2))
      ->capture_default_str();
}

std::filesystem::path pluginPath(const FlightOptions &options) {
  return options.plugin.empty() ? defaultPluginPath() : std::filesystem::path(options.plugin);
}

FlightSettings flightSettings(const FlightOptions &options) {
  FlightSettings settings;
  const std::vector<double> target = parseNumberList(options.target, 3, 4);
  settings.target = {target[0], target[1], target[2]};
  settings.targetDrift = target.size() == 4 ? target[3] : 0.0;
  const std::vector<double> angles = parseNumberList(options.startAngles, 2, 2);
  settings.startAngles = {angles[0], angles[1]};
  return settings;
}

void fail(const std::string &message) {
  std::fprintf(stderr, "tarvex-host: %s\n", message.c_str());
  throw CLI::RuntimeError(1);
}

} // namespace tarvex::host::cli
