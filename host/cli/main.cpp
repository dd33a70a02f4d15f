// tarvex-host: the stand-in host for the Tarvex camera plug-in.
#include "host/cli/commands.h"
#include "host/cli/isolated_flight.h"
#include "host/cli/standard_output.h"

namespace {

constexpr int kUsageExit = 2;

// Points at the help of the subcommand that was given, if any.
std::string usageFailure(const CLI::App *app, const CLI::Error &error) {
  std::string command = app->get_name();
  for (const CLI::App *subcommand : app->get_subcommands()) {
    command += " " + subcommand->get_name();
  }
  return "tarvex-host: " + std::string(error.what()) + "\nRun '" + command +
         " --help' for more information.\n";
}

int exitCodeOf(CLI::App &app, int argc, char **argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError &failure) {
    return failure.get_exit_code();
  } catch (const CLI::ParseError &error) {
    return app.exit(error) == 0 ? 0 : kUsageExit;
  }
  return 0;
}

} // namespace

// Exit codes: 0 done, 1 the work failed (message printed), 2 the command line is wrong.
int main(int argc, char **argv) {
  CLI::App app{"Stand-in host for the Tarvex camera plug-in", "tarvex-host"};
  app.set_version_flag("-V,--version", "tarvex-host " TARVEX_VERSION);
  app.require_subcommand(1);
  app.failure_message(usageFailure);
  tarvex::host::cli::addRunCommand(app);
  tarvex::host::cli::addFlyCommand(app);
  tarvex::host::cli::addValidateCommand(app);
  tarvex::host::cli::addFlightChildCommand(app);
  return tarvex::host::cli::standardOutputClosed(exitCodeOf(app, argc, argv));
}
