#include "host/cli/commands.h"
#include "host/plugin_location.h"
#include "host/plugin_session.h"

#include <cstdio>
#include <exception>

namespace tarvex::host::cli {

void addRunCommand(CLI::App &app) {
  auto *run = app.add_subcommand("run", "Load the plug-in, create a camera and show its label");
  auto plugin = std::make_shared<std::string>();
  run->add_option("plugin", *plugin, "Plug-in file (default: the one built beside this tool)");
  run->callback([plugin] {
    const std::filesystem::path path =
        plugin->empty() ? defaultPluginPath() : std::filesystem::path(*plugin);
    try {
      StandInHost host;
      PluginSession session(path, host);
      const PluginInfo &info = session.info();
      std::printf("plug-in     %s\nSDK version %d\n", path.string().c_str(),
                  session.exports().getSdkVersion());
      std::printf("name        %s\nremark      %s\nauthor      %s\nversion     %s\n", info.name,
                  info.remark, info.author, info.version);
      std::printf("contact     %s\nnumber      %d\n", info.contact, info.number);
      InstanceSlot *slot = session.create();
      std::printf("camera      \"%s\"\n", session.label().c_str());
      session.destroy(slot);
      session.exports().kill();
    } catch (const std::exception &error) {
      std::fprintf(stderr, "tarvex-host: %s\n", error.what());
      throw CLI::RuntimeError(1);
    }
  });
}

} // namespace tarvex::host::cli
