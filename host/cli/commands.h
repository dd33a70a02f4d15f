// The subcommands of tarvex-host; each adds itself to the application.
#pragma once

#include <CLI/CLI.hpp>

namespace tarvex::host::cli {

void addRunCommand(CLI::App &app);
void addFlyCommand(CLI::App &app);
void addValidateCommand(CLI::App &app);

} // namespace tarvex::host::cli
