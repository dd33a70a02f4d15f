/*
 * Runs a plug-in flight in an isolated child and carries its results back to this process. fly
 * starts the child as "isolated-flight" with arguments from scriptedFlightArguments or
 * interactiveFlightArguments. In the child, flyHere rebuilds the FlightSettings from the geometry
 * text, flies, sends one 'L' record with the label and an 'F' record for each encoded frame, and
 * reports Finished or Failed. fly hands decoded records to onLabel and onFrame; any other ending
 * becomes a FlightFailure with a message from failureOf. Interactive children read 8-byte key and
 * clock messages built by interactiveKey. On POSIX, noteStopped reports from the ending-signal
 * handler which call a signal interrupted.
 */
#include "host/cli/isolated_flight.h"

#include "host/cli/flight_options.h"
#include "host/cli/plugin_output.h"
#include "host/escape/escape.h"
#include "host/flight/frame_codec.h"
#include "host/flight/key_script.h"
#include "host/isolation/child_side.h"
#include "host/isolation/ending_signals.h"
#include "host/isolation/isolated_run.h"
#include "host/loader/call_in_progress.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tarvex::host::cli {
namespace {

constexpr char kLabelRecord = 'L';
constexpr char kFrameRecord = 'F';
// Marks "no key" in an interactive message; a real code with this value would also read as no key.
constexpr uint32_t kNoKey = 0xFFFFFFFFu;

// %a writes each double in hex float form, which strtod in settingsFrom reads back exactly. The
// order is target x, y, z, then drift, angle 1 and angle 2.
std::string geometryOf(const FlightSettings &settings) {
  char text[256];
  std::snprintf(text, sizeof(text), "%a,%a,%a,%a,%a,%a", settings.target.x, settings.target.y,
                settings.target.z, settings.targetDrift, settings.startAngles[0],
                settings.startAngles[1]);
  return text;
}

// Reads six numbers separated by commas; strtod skips leading whitespace, and any text after the
// sixth is ignored. A missing or unreadable number throws std::invalid_argument, which flyHere
// reports as Failed.
FlightSettings settingsFrom(const std::string &geometry, int framesPerKey, uint32_t clockStep) {
  double numbers[6] = {};
  const char *at = geometry.c_str();
  for (double &number : numbers) {
    char *end = nullptr;
    number = std::strtod(at, &end);
    if (end == at) {
      throw std::invalid_argument("malformed flight geometry");
    }
    at = *end == ',' ? end + 1 : end;
  }
  FlightSettings settings;
  settings.target = {numbers[0], numbers[1], numbers[2]};
  settings.targetDrift = numbers[3];
  settings.startAngles = {numbers[4], numbers[5]};
  settings.framesPerKey = framesPerKey;
  settings.clockStep = clockStep;
  return settings;
}

// An empty call description is shown as kNoCall.
std::string duringCall(const std::string &call) { return call.empty() ? host::kNoCall : call; }

// The search resumes past the inserted text, so a `to` that contains `from` cannot loop; an empty
// `from` changes nothing.
void replaceAll(std::string &text, const std::string &from, const std::string &to) {
  for (std::size_t at = 0; !from.empty() && (at = text.find(from, at)) != std::string::npos;
       at += to.size()) {
    text.replace(at, from.size(), to);
  }
}

#ifdef _WIN32
// On Windows the ending status is an exception code, shown in hex.
std::string endingSignal(unsigned long code) {
  char text[32];
  std::snprintf(text, sizeof(text), "exception 0x%08lX", code);
  return text;
}
#else
std::string endingSignal(unsigned long signal) {
  return "signal " + std::to_string(signal) + ": " + strsignal(static_cast<int>(signal));
}
#endif

// Why the flight ended early, as the user reads it.
std::string failureOf(const isolation::Outcome &outcome) {
  using Kind = isolation::Outcome::Kind;
  const std::string call = escape::terminalText(duringCall(outcome.call));
  // Decides whether a crash is blamed on the plug-in or on the flight code around it.
  const bool inCall = outcome.call != host::kNoCall && !outcome.call.empty();
  switch (outcome.kind) {
  case Kind::Failed:
    return escape::terminalText(outcome.result);
  case Kind::Crashed:
    // A crash description sent by the child is preferred to the bare signal number.
    if (!outcome.crash.empty()) {
      return "the plug-in crashed (" + escape::terminalText(outcome.crash) + ") during " + call;
    }
    return std::string(inCall ? "the plug-in crashed" : "the flight crashed") + " (" +
           endingSignal(outcome.status) + ") during " + call;
  case Kind::Exited:
    return "the plug-in ended the process (exit status " + std::to_string(outcome.status) +
           ") during " + call;
  // Any other kind of ending carries no reason to report.
  default:
    return "the flight ended without a result";
  }
}

#ifndef _WIN32
// The names strsignal gives, read before any signal arrives.
char signalNames[65][48];

void writeError(const char *text, std::size_t size) {
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, size);
}

// From the ending-signal handler: only async-signal-safe calls. The call comes from a page the
// child writes, so any byte outside printable ASCII is shown as '?'.
void noteStopped(int signal, const char *call) {
  // Says nothing when no plug-in call was in progress. The comparison is bounded because the
  // shared page need not hold a terminator.
  if (std::strncmp(call, host::kNoCall, host::kCallDescriptionSize) == 0) {
    return;
  }
  char number[16];
  int length = 0;
  // Digits come out least significant first and are written back in reverse. For example, 15 is
  // stored as '5','1'; the `length == 0` test still yields "0" for signal 0.
  for (int left = signal; left > 0 || length == 0; left /= 10) {
    number[length++] = static_cast<char>('0' + left % 10);
  }
  char text[96 + host::kCallDescriptionSize];
  std::size_t at = 0;
  // Copies at most `most` bytes, stops at a NUL, and always keeps one byte free for the newline.
  const auto append = [&](const char *part, std::size_t most) {
    for (std::size_t index = 0; index < most && part[index] != '\0' && at < sizeof(text) - 1;
         ++index) {
      const auto byte = static_cast<unsigned char>(part[index]);
      text[at++] = byte >= 0x20 && byte < 0x7f ? part[index] : '?';
    }
  };
  append("tarvex-host: stopped by signal ", 64);
  while (length > 0) {
    const char digit[2] = {number[--length], '\0'};
    append(digit, 1);
  }
  append(" (", 2);
  // Names exist only for signals 1 to 64; any other number gets empty parentheses.
  append(signal > 0 && signal < 65 ? signalNames[signal] : "", sizeof(signalNames[0]));
  append(") during ", 16);
  append(call, host::kCallDescriptionSize);
  text[at++] = '\n';
  writeError(text, at);
}

// Copies each strsignal name, truncated to 47 characters, into signalNames so the handler never
// calls strsignal. It then registers noteStopped.
void noteStoppedFlights() {
  for (int signal = 1; signal < 65; ++signal) {
    std::snprintf(signalNames[signal], sizeof(signalNames[signal]), "%s", strsignal(signal));
  }
  isolation::noteEndingWith(noteStopped);
}
#endif

// Filled by CLI11 from the hidden subcommand's options before flyHere runs.
struct ChildOptions {
  std::string plugin;
  std::string geometry;
  std::string keys;
  int framesPerKey = 1;
  uint32_t clockStep = 0;
  bool interactive = false;
};

#ifndef _WIN32
// Returns false on end of input or a read error, including partway through a message.
bool readWhole(char *into, std::size_t size) {
  while (size > 0) {
    const ssize_t got = read(STDIN_FILENO, into, size);
    if (got <= 0) {
      return false;
    }
    into += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Frames for the key codes and clock values on standard input, until it ends.
void flyFromInput(CameraFlight &flight) {
  char message[8];
  // Each message is a 4-byte key code and then a 4-byte clock, in host byte order. The clock is
  // set before the frame, so that frame carries it.
  while (readWhole(message, sizeof(message))) {
    uint32_t code = 0, clock = 0;
    std::memcpy(&code, message, 4);
    std::memcpy(&clock, message + 4, 4);
    flight.setClock(clock);
    flight.frame(code == kNoKey ? std::nullopt : std::optional<uint32_t>(code));
  }
}
#endif

// In the isolated child: the calls into the plug-in, every frame handed to the parent.
[[noreturn]] void flyHere(const ChildOptions &options) {
  try {
    // Fails when this process was not started as a flight's child; the exit code 2 tells that
    // apart from a failed flight.
    isolation::becomeIsolatedChild();
  } catch (const std::exception &error) {
    std::fprintf(stderr,
                 "tarvex-host: isolated-flight is for the flights' own child "
                 "processes: %s\n",
                 error.what());
    std::_Exit(2);
  }
  // A fault ends the child by its signal, for the parent to report.
  for (const int signal : {SIGSEGV, SIGFPE, SIGILL}) {
    std::signal(signal, SIG_DFL);
  }
  int status = 1;
  try {
    const FlightSettings settings =
        settingsFrom(options.geometry, options.framesPerKey, options.clockStep);
    const bool interactive = options.interactive;
    {
      // Interactive frames are flushed one at a time so the parent can draw each at once; scripted
      // frames may be batched.
      CameraFlight flight(options.plugin, settings, [interactive](const FrameRecord &frame) {
        isolation::recordToParent(kFrameRecord + encodeFrame(frame));
        if (interactive) {
          isolation::flushRecords();
        }
      });
      // The label is sent and flushed before any key is flown.
      isolation::recordToParent(kLabelRecord + flight.label());
      isolation::flushRecords();
#ifndef _WIN32
      if (interactive) {
        flyFromInput(flight);
      } else
#endif
      {
        flyKeyScript(flight, parseKeyScript(options.keys));
      }
    }
    // _Exit does not flush, so C streams are flushed here before the report.
    std::fflush(nullptr);
    isolation::reportToParent(isolation::ReportKind::Finished, "");
    status = 0;
  } catch (const std::exception &error) {
    std::fflush(nullptr);
    isolation::reportToParent(isolation::ReportKind::Failed, error.what());
  }
  // _Exit skips destructors and atexit handlers in the child.
  std::_Exit(status);
}

} // namespace

// Kept out of the header; `isolation` is null only if its construction failed.
struct IsolatedFlight::State {
  std::filesystem::path plugin;
  bool verbose = false;
  std::unique_ptr<isolation::Isolation> isolation;
};

IsolatedFlight::IsolatedFlight(const std::filesystem::path &plugin, bool unsandboxed, bool verbose)
    : state_(std::make_unique<State>()) {
  state_->plugin = plugin;
  state_->verbose = verbose;
  try {
    state_->isolation = std::make_unique<isolation::Isolation>(plugin, unsandboxed);
  } catch (const std::exception &error) {
    fail(escape::terminalText(error.what()));
  }
  if (const std::string &why = state_->isolation->sandbox().unsandboxedBecause; !why.empty()) {
    std::fprintf(stderr, "tarvex-host: the flight is not sandboxed: %s\n", why.c_str());
  }
#ifndef _WIN32
  // Prepares the signal names and the handler before any flight can be interrupted.
  noteStoppedFlights();
#endif
}

IsolatedFlight::~IsolatedFlight() = default;

std::string IsolatedFlight::fly(const std::vector<std::string> &arguments, const LabelSink &onLabel,
                                const FrameSink &onFrame, int input) {
  isolation::IsolatedOperation operation;
  // The child is given the plug-in's path as the child sees it.
  operation.arguments = {"isolated-flight", state_->isolation->pluginInChild()};
  operation.arguments.insert(operation.arguments.end(), arguments.begin(), arguments.end());
  operation.input = input;
  bool malformed = false;
  // The first byte picks the record. An empty, unknown or undecodable record sets `malformed`, and
  // every record after it is ignored.
  operation.onRecord = [&](const isolation::Report &report) {
    if (malformed || report.text.empty()) {
      malformed = true;
    } else if (report.text.front() == kLabelRecord) {
      onLabel(report.text.substr(1));
    } else if (const auto frame = decodeFrame(std::string_view(report.text).substr(1));
               frame && report.text.front() == kFrameRecord) {
      onFrame(*frame);
    } else {
      malformed = true;
    }
  };
  isolation::Outcome outcome = state_->isolation->run(operation);
  // A clean ending needs both the Finished report and records that all decoded.
  const bool finished = outcome.kind == isolation::Outcome::Kind::Finished && !malformed;
  // The plug-in's output is kept only with --verbose or when the flight failed.
  std::string output = state_->verbose || !finished
                           ? pluginOutputBlock(outcome.output, outcome.errors)
                           : std::string();
  if (finished) {
    return output;
  }
  // The child's path to the plug-in in the message is replaced with the path the user gave.
  replaceAll(outcome.result, state_->isolation->pluginInChild(), state_->plugin.string());
  throw FlightFailure(malformed ? "the flight's child sent a malformed frame" : failureOf(outcome),
                      std::move(output));
}

std::vector<std::string> scriptedFlightArguments(const FlightSettings &settings,
                                                 const std::string &script) {
  return {"--geometry",       geometryOf(settings),
          "--keys",           script,
          "--frames-per-key", std::to_string(settings.framesPerKey),
          "--clock-step",     std::to_string(settings.clockStep)};
}

std::vector<std::string> interactiveFlightArguments(const FlightSettings &settings) {
  return {"--geometry", geometryOf(settings), "--interactive"};
}

// Builds the exact 8-byte layout that flyFromInput reads; no code is sent as kNoKey.
std::string interactiveKey(std::optional<uint32_t> code, uint32_t clock) {
  const uint32_t sent = code.value_or(kNoKey);
  std::string message(8, '\0');
  std::memcpy(message.data(), &sent, 4);
  std::memcpy(message.data() + 4, &clock, 4);
  return message;
}

void addFlightChildCommand(CLI::App &app) {
  auto options = std::make_shared<ChildOptions>();
  auto *command = app.add_subcommand("isolated-flight", "");
  command->group(""); // started by run and fly, never by hand
  command->add_option("plugin", options->plugin)->required();
  command->add_option("--geometry", options->geometry)->required();
  command->add_option("--keys", options->keys);
  command->add_option("--frames-per-key", options->framesPerKey);
  command->add_option("--clock-step", options->clockStep);
  command->add_flag("--interactive", options->interactive);
  // flyHere never returns; it ends the process with its own status.
  command->callback([options] { flyHere(*options); });
}

// Files without a temporary are skipped; each registered path holds one slot until the destructor.
RemovedOnSignal::RemovedOnSignal(const std::vector<OutputFile *> &files) {
  for (const OutputFile *file : files) {
    if (!file->temporary().empty()) {
      slots_.push_back(isolation::keepRemoving(file->temporary().string().c_str()));
    }
  }
}

// Unregisters every path, so a later signal does not remove files already in place.
RemovedOnSignal::~RemovedOnSignal() {
  for (const int slot : slots_) {
    isolation::stopRemoving(slot);
  }
}

std::string shownLabel(const std::string &label) { return escape::terminalText(label); }

} // namespace tarvex::host::cli
