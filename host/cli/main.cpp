// tarvex-host: loads the plug-in into the stand-in host, creates a camera and shows what the
// plug-in tells a host about itself.
#include "host/plugin_location.h"
#include "host/plugin_session.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char **argv) {
  namespace fs = std::filesystem;
  const fs::path plugin = argc > 1 ? fs::path(argv[1]) : tarvex::host::defaultPluginPath();
  try {
    tarvex::host::StandInHost host;
    tarvex::host::PluginSession session(plugin, host);
    const PluginInfo &info = session.info();
    std::printf("plug-in     %s\n", plugin.string().c_str());
    std::printf("SDK version %d\n", session.exports().getSdkVersion());
    std::printf("name        %s\nremark      %s\nauthor      %s\nversion     %s\n", info.name,
                info.remark, info.author, info.version);
    std::printf("contact     %s\nnumber      %d\n", info.contact, info.number);
    InstanceSlot *slot = session.create();
    std::printf("camera      \"%s\"\n", session.label().c_str());
    session.destroy(slot);
    session.exports().kill();
    return 0;
  } catch (const std::exception &error) {
    std::fprintf(stderr, "tarvex-host: %s\n", error.what());
    return 1;
  }
}
