#include "host/cli/commands.h"
#include "host/cli/flight_options.h"
#include "host/cli/option_checks.h"
#include "host/validate/validator.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

namespace tarvex::host::cli {

void addValidateCommand(CLI::App &app) {
  auto *validate = app.add_subcommand(
      "validate", "Check a build of the plug-in against the host contract, each check in a "
                  "child process of its own");
  validate->allow_windows_style_options(false); // "/work/x.dll" is a path, not an option
  validate->footer(
      "The checks run the plug-in's own code, unsandboxed: a build that passes kept the host\n"
      "contract in every call made, nothing more. Started as root, the child processes that run\n"
      "the checks drop to the user 'nobody' first (on Linux); otherwise they run as the\n"
      "calling user with all of that user's rights. Run untrusted builds in a container or VM.\n");
  struct Choices {
    std::string plugin;
    validate::ValidateOptions options;
    bool list = false;
    std::string runCheck;
  };
  auto choices = std::make_shared<Choices>();
  validate::CheckOptions &check = choices->options.check;
  validate->add_option("plugin", choices->plugin,
                       "Plug-in file (default: $TARVEX_PLUGIN, else the one built beside this "
                       "tool)");
  validate->add_option("--seed", check.seed, "Seed of the first random sequence")
      ->check(wholeNumberIn(0, UINT64_MAX))
      ->capture_default_str();
  validate->add_option("--sequences", check.sequences, "Random call sequences to run")
      ->check(wholeNumberIn(1, 1000000))
      ->capture_default_str();
  validate->add_option("--length", check.length, "Calls in each random sequence")
      ->check(wholeNumberIn(1, 100000))
      ->capture_default_str();
  validate->add_option("--only", choices->options.only, "Run only the named checks")
      ->delimiter(',');
  validate
      ->add_option("--timeout", choices->options.timeoutSeconds,
                   "Seconds each check may take before it is ended as TIMEOUT; random-sequences "
                   "gets this much for every 300 sequences of 400 calls it runs")
      ->check(wholeNumberIn(1, 86400))
      ->capture_default_str();
  validate->add_flag("--json", choices->options.json,
                     "Print one JSON object per check (check, verdict, breach, seed, replay) "
                     "instead of the verdict lines");
  validate->add_flag("--list", choices->list, "List the checks and what each promises");
  validate->add_option("--run-check", choices->runCheck)->group(""); // in the child process
  validate->callback([choices] {
    if (choices->list) {
      validate::listChecks();
      return;
    }
    validate::CheckOptions &options = choices->options.check;
    options.plugin = std::filesystem::absolute(pluginPath(choices->plugin));
    if (!choices->runCheck.empty()) {
      validate::runCheckHere(choices->runCheck, options);
    }
    int status = 0;
    try {
      status = validate::validatePlugin(choices->options);
    } catch (const std::exception &error) {
      std::fprintf(stderr, "tarvex-host: %s\n", error.what());
      status = 2;
    }
    if (status != 0) {
      throw CLI::RuntimeError(status);
    }
  });
}

} // namespace tarvex::host::cli
