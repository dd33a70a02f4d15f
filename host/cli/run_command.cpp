/*
 * Defines the run subcommand, which flies the plug-in through a key script in an IsolatedFlight.
 * Each frame it reports becomes a table line on standard output, and optionally a CSV row and a
 * point in an SVG picture. The callback checks output names and the frame cap before any flight
 * starts. run then opens the output files, flies, prints the plug-in's captured output on standard
 * error and finishes the files. Command-line values land in one shared RunOptions that the
 * callback reads after parsing.
 */
#include "host/cli/commands.h"
#include "host/cli/flight_options.h"
#include "host/cli/isolated_flight.h"
#include "host/cli/option_checks.h"
#include "host/escape/escape.h"
#include "host/flight/flight_text.h"
#include "host/flight/key_script.h"
#include "host/flight/output_destination.h"
#include "host/flight/output_files.h"
#include "host/flight/svg_plot.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace tarvex::host::cli {
namespace {

// Values parsed for the subcommand. An empty keys means the built-in demo script; an empty trace
// or svg means that file is not written.
struct RunOptions {
  FlightOptions flight;
  std::string keys;
  int framesPerKey = 1;
  uint32_t clockStep = FlightSettings{}.clockStep;
  std::string trace;
  std::string svg;
};

std::string describeSettings(const FlightSettings &settings) {
  char text[256];
  std::snprintf(text, sizeof(text),
                "target   (%g, %g, %g), height drift %g per frame; start angles %g, %g\n"
                "timing   %d frame(s) per key, host clock +%u before each key\n",
                settings.target.x, settings.target.y, settings.target.z, settings.targetDrift,
                settings.startAngles[0], settings.startAngles[1], settings.framesPerKey,
                settings.clockStep);
  return text;
}

// Flight options give the base settings; the two timing fields are then replaced by the run
// options' values.
FlightSettings runSettings(const RunOptions &options) {
  FlightSettings settings = flightSettings(options.flight);
  settings.framesPerKey = options.framesPerKey;
  settings.clockStep = options.clockStep;
  return settings;
}

std::string scriptOf(const RunOptions &options) {
  return options.keys.empty() ? kDemoKeyScript : options.keys;
}

// A usage error, found before any child starts.
void requireFrameCap(const RunOptions &options) {
  // The script is parsed again to count its frames, and the count is compared with
  // kMostScriptedFrames. The count comes back as a uint64_t.
  const std::vector<KeyRun> keys = parseKeyScript(scriptOf(options));
  if (const uint64_t frames = scriptedFrames(keys, options.framesPerKey);
      frames > kMostScriptedFrames) {
    throw CLI::ValidationError("--keys", "the script asks for " + std::to_string(frames) +
                                             " frames (keys times --frames-per-key); at most " +
                                             std::to_string(kMostScriptedFrames) + " are flown");
  }
}

void run(const RunOptions &options) {
  const std::filesystem::path plugin = pluginPath(options.flight.plugin);
  const FlightSettings settings = runSettings(options);
  const bool demo = options.keys.empty();
  const std::string script = scriptOf(options);
  // Opened before the flight, so an unwritable path fails before anything is printed.
  std::optional<OutputFile> trace, svg;
  std::vector<OutputFile *> outputs;
  try {
    if (!options.trace.empty()) {
      // The header row is written once, right after opening and before any frame row.
      outputs.push_back(&trace.emplace(options.trace));
      trace->write(traceCsvHeader());
    }
    if (!options.svg.empty()) {
      outputs.push_back(&svg.emplace(options.svg));
    }
  } catch (const std::exception &error) {
    fail(error.what());
  }
  // Constructed over the opened outputs and held until run returns, so it spans the flight and the
  // writing after it.
  const RemovedOnSignal removed(outputs);
  FlightPicture picture;
  std::string label;
  IsolatedFlight flight(plugin, options.flight.unsandboxed, options.flight.verbose);
  std::string pluginOutput;
  try {
    // The first callback prints the header block and keeps the camera label; the second handles
    // each frame record. On success fly answers the plug-in's captured output.
    pluginOutput = flight.fly(
        scriptedFlightArguments(settings, script),
        [&](const std::string &camera) {
          // label keeps the raw camera text for the SVG title; only the printed copy passes
          // through shownLabel.
          label = camera;
          std::printf("plug-in  %s\ncamera   \"%s\"\n",
                      escape::terminalText(plugin.string()).c_str(), shownLabel(camera).c_str());
          std::printf("keys     %s%s\n", script.c_str(), demo ? " (the built-in demo)" : "");
          std::printf("%s\n%s\n", describeSettings(settings).c_str(), frameTableHeader().c_str());
        },
        [&](const FrameRecord &frame) {
          std::printf("%s\n", frameTableLine(frame).c_str());
          if (trace) {
            trace->write(traceCsvRow(frame));
          }
          if (svg) {
            // The picture only collects frames here; the SVG itself is written once, after the
            // flight.
            picture.add(frame);
          }
        });
  } catch (const FlightFailure &failure) {
    // Standard output is flushed first, so the frame lines already printed come before the
    // plug-in's output and the failure message on standard error.
    std::fflush(stdout);
    std::fprintf(stderr, "%s", failure.pluginOutput.c_str());
    fail(failure.what());
  }
  // After a successful flight the plug-in's output follows every frame line, on standard error,
  // apart from the table.
  std::fprintf(stderr, "%s", pluginOutput.c_str());
  try {
    if (svg) {
      svg->write(picture.svg("Tarvex flight: \"" + label + "\" from " + plugin.filename().string() +
                             ", keys: " + script));
    }
    // Runs after the SVG is written, over both files. An exception from writing or finishing goes
    // to fail.
    finishOutputFiles(outputs);
  } catch (const std::exception &error) {
    fail(error.what());
  }
  // Each line names an output's target, escaped, in the order the outputs were opened: trace, then
  // svg.
  for (const OutputFile *output : outputs) {
    std::printf("wrote    %s\n", escape::terminalText(output->target().string()).c_str());
  }
}

// Usage errors for output names: empty, or naming the plug-in or the other output.
void checkOutputNames(const RunOptions &options, const std::filesystem::path &plugin,
                      const CLI::Option &traceOption, const CLI::Option &svgOption) {
  // Both outputs go through the same rules. The option pointer names the option in the error.
  // count() tells an option given as an empty string apart from one not given.
  const std::pair<const CLI::Option *, const std::string *> outputs[] = {
      {&traceOption, &options.trace}, {&svgOption, &options.svg}};
  for (const auto &[option, name] : outputs) {
    if (option->count() > 0 && name->empty()) {
      throw CLI::ValidationError(option->get_name(), "an output file needs a name");
    }
    if (!name->empty() && outputReplaces(*name, plugin)) {
      throw CLI::ValidationError(option->get_name(),
                                 "'" + escape::terminalText(*name) +
                                     "' is the plug-in's file; writing it would replace it");
    }
  }
  // Checked only when both names are set. The SVG name is refused when outputReplaces says it
  // would replace the trace file.
  if (!options.trace.empty() && !options.svg.empty() &&
      outputReplaces(options.svg, options.trace)) {
    throw CLI::ValidationError("--svg", "'" + escape::terminalText(options.svg) +
                                            "' is the file --trace writes too");
  }
}

} // namespace

void addRunCommand(CLI::App &app) {
  // Shared with the callback, which runs after this function returns; CLI11 writes parsed values
  // into its fields.
  auto options = std::make_shared<RunOptions>();
  auto *command = app.add_subcommand(
      "run", "Fly the plug-in headless through a key script and print one line per frame");
  command->footer(
      "Each line: frame, key sent and whether the plug-in took it, camera x y z, the status\n"
      "line as the plug-in showed it, and the two view angles it set. Frame 0 places the\n"
      "camera; each key is followed by --frames-per-key frames. The plug-in runs in a\n"
      "sandboxed child process (see 'validate --help'); this process prints and writes.\n");
  addFlightOptions(*command, options->flight);
  command
      ->add_option("--keys", options->keys,
                   "Keys to send, separated by blanks or commas: up down left right end, other "
                   "(code 73), #CODE for any code; NAME*N repeats a key N times, N from 1 to "
                   "1000. Default: the built-in demo \"" +
                       std::string(kDemoKeyScript) + "\"")
      ->type_name("SCRIPT")
      ->check(acceptedBy([](const std::string &script) { parseKeyScript(script); }));
  command
      ->add_option("--frames-per-key", options->framesPerKey,
                   "Frames run after each key, the first of them carrying it out; keys times "
                   "frames per key may be at most " +
                       std::to_string(kMostScriptedFrames))
      ->check(wholeNumberIn(1, 1000))
      ->capture_default_str();
  command
      ->add_option("--clock-step", options->clockStep,
                   "Host clock advance before each key; at most 500000 keeps held Up keys "
                   "within the plug-in's repeat window")
      ->check(wholeNumberIn(0, UINT32_MAX))
      ->capture_default_str();
  // The option pointers are kept for checkOutputNames, which asks whether each option was given at
  // all.
  const CLI::Option *trace =
      command->add_option("--trace", options->trace, "Write the frames as CSV with a header row")
          ->type_name("FILE.csv");
  const CLI::Option *svg = command
                               ->add_option("--svg", options->svg,
                                            "Write a picture of the flight: path from above, "
                                            "distance over the frames")
                               ->type_name("FILE.svg");
  command->callback([options, trace, svg] {
    // Usage errors before the flight's process starts.
    checkOutputNames(*options, pluginPath(options->flight.plugin), *trace, *svg);
    requireFrameCap(*options);
    run(*options);
  });
}

} // namespace tarvex::host::cli
