// Prints the stand-in host's record of every call the native plug-in build makes in a scripted
// flight, one line per call as the playground writes its own, for the browser test to compare.
// Usage: native_call_record DRIFT CODE...
// Frame 0, then each key 100000 clock units after the last with a frame after it; the target
// stays at the origin with its height DRIFT times the frame number; start angles 0.5 0.3.
#include "host/loader/plugin_location.h"
#include "host/loader/plugin_session.h"
#include "web/host/call_record.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char **argv) try {
  using namespace tarvex::host;
  if (argc < 2) {
    std::fputs("usage: native_call_record DRIFT CODE...\n", stderr);
    return 2;
  }
  const double drift = std::stod(argv[1]);
  StandInHost host;
  PluginSession session{defaultPluginPath(), host};
  InstanceSlot *slot = session.create();
  session.label();
  const std::array<double, 2> startAngles{0.5, 0.3};
  session.update(slot, {0.0, 0.0, 0.0}, startAngles);
  for (int frame = 1; frame < argc - 1; ++frame) {
    host.clock += 100000;
    session.key(static_cast<uint32_t>(std::stoul(argv[frame + 1])));
    session.update(slot, {0.0, 0.0, drift * frame}, startAngles);
  }
  session.destroy(slot);
  session.exports().kill();
  const std::string record = tarvex::web::callRecordText(host.calls());
  return std::fputs(record.c_str(), stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
} catch (const std::exception &error) {
  std::fprintf(stderr, "native_call_record: %s\n", error.what());
  return 1;
}
