// Windows builds of tarvex-host have no curses terminal: fly says so instead of flying.
#include "host/cli/commands.h"

#include <cstdio>

namespace tarvex::host::cli {

void addFlyCommand(CLI::App &app) {
  auto *fly = app.add_subcommand("fly", "Fly the camera interactively (not in this build)");
  fly->allow_extras();
  fly->callback([] {
    std::fprintf(stderr, "tarvex-host: fly needs a curses terminal; this build has none\n");
    throw CLI::RuntimeError(1);
  });
}

} // namespace tarvex::host::cli
