/*
 * Defines the validate subcommand. It loads the plug-in once through validate::Validation, runs
 * the selected checks and prints one verdict per check, as a text line or a JSON object. The exit
 * code is 0 when none failed; 1 when a check failed or the plug-in cannot be loaded; 2 on a usage
 * error. Given the hidden --run-check, the same command runs one check in the current process
 * instead. Parsed values land in one shared Choices that the callback reads.
 */
#include "host/cli/commands.h"
#include "host/cli/flight_options.h"
#include "host/cli/option_checks.h"
#include "host/cli/plugin_output.h"
#include "host/cli/verdict_output.h"
#include "host/escape/escape.h"
#include "host/validate/validator.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

namespace tarvex::host::cli {
namespace {

// Exit code for options that Validation rejects with std::invalid_argument.
constexpr int kUsageExit = 2;

// Everything the command line sets. options.check carries the plug-in path and the random-sequence
// figures. runCheck is non-empty only when --run-check names a check.
struct Choices {
  std::string plugin;
  validate::ValidateOptions options;
  bool list = false;
  bool json = false;
  bool verbose = false;
  std::string runCheck;
};

void listChecks() {
  for (const validate::Check &check : validate::allChecks()) {
    std::printf("%-18s %s\n", check.name, check.promise);
  }
}

// The plug-in cannot be validated at all: the reason, on stdout as JSON too under --json.
[[noreturn]] void cannotValidate(const std::string &reason, bool json) {
  // Under --json the reason is also an {error} object on standard output, so a reader of the JSON
  // stream sees why no verdicts follow. The escaped message always goes to standard error.
  if (json) {
    std::printf("%s\n", errorJson(reason).c_str());
  }
  std::fprintf(stderr, "tarvex-host: %s\n", escape::terminalText(reason).c_str());
  // Exit code 1, the status for a plug-in that cannot be loaded.
  throw CLI::RuntimeError(1);
}

int validate(const Choices &choices) {
  const bool json = choices.json;
  std::unique_ptr<validate::Validation> validation;
  try {
    // A std::invalid_argument from the constructor is a usage error: exit 2, with no JSON. Any
    // other exception means the plug-in cannot be validated: exit 1.
    validation = std::make_unique<validate::Validation>(choices.options);
  } catch (const std::invalid_argument &usage) {
    std::fprintf(stderr, "tarvex-host: %s\n", usage.what());
    return kUsageExit;
  } catch (const std::exception &error) {
    cannotValidate(error.what(), json);
  }
  // A non-empty reason means the checks run without the sandbox. It is a warning on standard
  // error, and validation goes on.
  if (const std::string &why = validation->unsandboxedBecause(); !why.empty()) {
    std::fprintf(stderr, "tarvex-host: the checks are not sandboxed: %s\n", why.c_str());
  }
  if (const auto failure = validation->loadFailure()) {
    const validate::CheckVerdict &loading = *failure;
    // Under --json the plug-in's output stays off standard error. Otherwise it is shown when
    // showsPluginOutput allows, before the reason.
    if (!json && showsPluginOutput(loading, choices.verbose)) {
      std::fprintf(stderr, "%s", pluginOutputBlock(loading.output, loading.errors).c_str());
    }
    // A timed-out load is reported by its verdict line, which names the time limit, rather than by
    // its detail.
    cannotValidate(loading.kind == validate::CheckVerdict::Kind::TimedOut ? verdictLine(loading)
                                                                          : loading.detail,
                   json);
  }
  const validate::CheckOptions &check = choices.options.check;
  if (!json) {
    std::printf("validating %s\n", escape::terminalText(check.plugin.string()).c_str());
    // Flushed so the header is out before any check runs.
    std::fflush(stdout);
  }
  int passed = 0;
  int failed = 0;
  validation->runChecks([&](const validate::CheckVerdict &verdict) {
    using Kind = validate::CheckVerdict::Kind;
    (verdict.kind == Kind::Passed || verdict.kind == Kind::Warning ? passed : failed) += 1;
    const bool withOutput = showsPluginOutput(verdict, choices.verbose);
    if (json) {
      std::printf("%s\n", verdictJson(verdict, check, withOutput).c_str());
    } else {
      std::printf("%s\n%s", verdictLine(verdict).c_str(),
                  withOutput ? pluginOutputBlock(verdict.output, verdict.errors).c_str() : "");
    }
    // Flushed after each verdict, so each line appears as its check ends, also when standard
    // output is a pipe.
    std::fflush(stdout);
  });
  if (!json) {
    std::printf("%d passed, %d failed\n", passed, failed);
  }
  return failed == 0 ? 0 : 1;
}

} // namespace

void addValidateCommand(CLI::App &app) {
  auto *command = app.add_subcommand(
      "validate", "Check a build of the plug-in against the host contract, each check in a "
                  "sandboxed child process of its own");
  command->allow_windows_style_options(false); // "/work/x.dll" is a path, not an option
  command->footer(
      "Each check runs the plug-in's code in a child process of its own. On Linux that child\n"
      "runs under bubblewrap: a new session with /dev/null as input, no network, its own\n"
      "process, IPC and user namespaces, the system read-only, a private /tmp, resource limits,\n"
      "and ended with everything it started when the check ends; started as root, it runs as\n"
      "'nobody'. Without bubblewrap a normal user's checks run unsandboxed, with this tool's\n"
      "own minimum (new session, no inherited descriptors, ended with the tool), and root's\n"
      "are refused unless --no-sandbox is given. On Windows a job object ends each check\n"
      "with the tool.\n"
      "\n"
      "A verdict travels on a channel of its own, never read from the plug-in's output. Still,\n"
      "code inside the plug-in's process can lie about its result with effort: a PASS is a\n"
      "conformance verdict, that the build kept the host contract in every call made, not a\n"
      "security review.\n"
      "\n"
      "Verdicts: PASSED, WARNING (passed, with something this build cannot check), FAILED (a\n"
      "breach of the contract), CRASHED, TIMEOUT, SKIPPED. The plug-in's own output is kept up to\n"
      "64 KiB per stream and shown, escaped, under a check that did not pass, or with --verbose.\n"
      "\n"
      "--json prints one object per check: check, verdict (as above), breach (what failed, null\n"
      "when it passed), figures (what a pass measured, or the warning; else null), call (the\n"
      "call into the plug-in in progress, or null), seed (a number, or a string above 2^53),\n"
      "replay (the options that run it again), and plugin_output ({stdout, stderr}, each\n"
      "{text, more_bytes}) where it is shown. A plug-in that cannot be validated gives one\n"
      "object {error}.\n"
      "\n"
      "Exit status: 0 all passed, 1 a check did not pass or the plug-in cannot be loaded,\n"
      "2 a usage error.\n");
  auto choices = std::make_shared<Choices>();
  // A reference into the shared choices, so the options below write straight into the check
  // options.
  validate::CheckOptions &check = choices->options.check;
  command->add_option("plugin", choices->plugin,
                      "Plug-in file (default: $TARVEX_PLUGIN, else the one built beside this "
                      "tool)");
  command->add_option("--seed", check.seed, "Seed of the first random sequence")
      ->check(wholeNumberIn(0, UINT64_MAX))
      ->capture_default_str();
  command->add_option("--sequences", check.sequences, "Random call sequences to run")
      ->check(wholeNumberIn(1, 1000000))
      ->capture_default_str();
  command->add_option("--length", check.length, "Calls in each random sequence")
      ->check(wholeNumberIn(1, 100000))
      ->capture_default_str();
  command->add_option("--only", choices->options.only, "Run only the named checks")->delimiter(',');
  command
      ->add_option("--timeout", choices->options.timeoutSeconds,
                   "Seconds each check may take before it is ended as TIMEOUT; random-sequences "
                   "gets this much for every 300 sequences of 400 calls it runs")
      ->check(wholeNumberIn(1, 86400))
      ->capture_default_str();
  command->add_flag("--json", choices->json,
                    "Print one JSON object per check (fields below) instead of the verdict lines");
  command->add_flag("--verbose", choices->verbose,
                    "Show the plug-in's own output under every check, not only those that did "
                    "not pass");
  command->add_flag("--no-sandbox", choices->options.unsandboxed,
                    "Run the checks without bubblewrap, with this tool's own minimum isolation "
                    "(as root: as 'nobody')");
  command->add_flag("--list", choices->list, "List the checks and what each promises");
  command->add_option("--run-check", choices->runCheck)->group(""); // in the child process
  command->callback([choices] {
    // --list answers before the plug-in path is resolved, so it needs no plug-in.
    if (choices->list) {
      listChecks();
      return;
    }
    validate::CheckOptions &options = choices->options.check;
    // The path is resolved and made absolute once, before either the in-process check or validate
    // uses it.
    options.plugin = std::filesystem::absolute(pluginPath(choices->plugin));
    if (!choices->runCheck.empty()) {
      // Under --run-check this process runs the named check itself; validate follows only if
      // runCheckHere returns.
      validate::runCheckHere(choices->runCheck, options);
    }
    if (const int status = validate(*choices); status != 0) {
      // The status from validate, 1 or 2, becomes the exit code through CLI::RuntimeError.
      throw CLI::RuntimeError(status);
    }
  });
}

} // namespace tarvex::host::cli
