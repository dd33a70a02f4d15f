#include "host/cli/commands.h"

namespace tarvex::host::cli {

void addFlyCommand(CLI::App &app) {
  auto *fly = app.add_subcommand("fly", "Fly the camera interactively in the terminal");
  fly->callback([] { throw CLI::RuntimeError("tarvex-host: fly is not built yet", 1); });
}

} // namespace tarvex::host::cli
