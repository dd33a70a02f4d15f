// tarvex-host: the stand-in host for the Tarvex camera plug-in.
#include "host/cli/commands.h"

int main(int argc, char **argv) {
  CLI::App app{"Stand-in host for the Tarvex camera plug-in", "tarvex-host"};
  app.require_subcommand(1);
  tarvex::host::cli::addRunCommand(app);
  tarvex::host::cli::addFlyCommand(app);
  tarvex::host::cli::addValidateCommand(app);
  CLI11_PARSE(app, argc, argv);
  return 0;
}
