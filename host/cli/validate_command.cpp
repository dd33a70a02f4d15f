#include "host/cli/commands.h"

namespace tarvex::host::cli {

void addValidateCommand(CLI::App &app) {
  auto *validate = app.add_subcommand("validate", "Check a build of the plug-in against the host");
  validate->callback([] { throw CLI::RuntimeError("tarvex-host: validate is not built yet", 1); });
}

} // namespace tarvex::host::cli
