#include "host/loader/plugin_session.h"

#include "host/loader/call_in_progress.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvex::host {
namespace {

// Bytes after the label buffer that show a write past its end.
constexpr std::size_t kLabelGuardSize = 4096;
constexpr char kLabelGuardFill = '\xA5';

// The plug-in's start-up code runs inside the load, so the load itself is noted as a call.
std::unique_ptr<PluginLibrary> loaded(const std::filesystem::path &plugin) {
  const NotedCall call("loading the plug-in (its start-up code)");
  return PluginLibrary::openFreshCopy(plugin);
}

} // namespace

PluginSession::PluginSession(const std::filesystem::path &plugin, StandInHost &host)
    : host_(host), breachesSeen_(host.breaches().size()), library_(loaded(plugin)) {
  {
    const NotedCall call("DLLInitPrivate");
    exports().initPrivate(&host.services(), kStandInReferenceNumber);
  }
  expectNoBreach("DLLInitPrivate");
  {
    const NotedCall call("DLLInit");
    exports().init(&callbacks_, &info_, kStandInHostHandle);
  }
  expectNoBreach("DLLInit");
}

PluginSession::~PluginSession() {
  const NotedCall call("unloading the plug-in");
  library_.reset();
}

// breachesSeen_ counts the breaches already handled. Only the first new breach is thrown, and all
// new ones are then marked seen, so the next check does not raise them again.
void PluginSession::expectNoBreach(const char *during) {
  const std::vector<std::string> &breaches = host_.breaches();
  if (breaches.size() > breachesSeen_) {
    const std::string breach = breaches[breachesSeen_];
    breachesSeen_ = breaches.size();
    throw std::runtime_error(breach + " during " + during);
  }
}

InstanceSlot *PluginSession::create() {
  InstanceSlot *slot = nullptr;
  {
    const NotedCall call("the create callback");
    guarded(TARVEX_CALLBACK(callbacks_, Create))(CameraClassCode, CameraIdCode, &slot);
  }
  expectNoBreach("the create callback");
  return slot;
}

void PluginSession::destroy(InstanceSlot *slot) {
  const NotedCall call("the destroy callback");
  guarded(TARVEX_CALLBACK(callbacks_, Destroy))(slot);
}

std::string PluginSession::label() {
  // The region is the label buffer followed by guard bytes. The buffer part is zeroed, and the
  // guard keeps the fill byte.
  std::vector<char> region(kLabelBufferSize + kLabelGuardSize, kLabelGuardFill);
  char *const buffer = region.data();
  std::fill_n(buffer, kLabelBufferSize, '\0');
  char *answer = nullptr;
  {
    const NotedCall call("the name callback");
    answer = guarded(TARVEX_CALLBACK(callbacks_, Name))(nullptr, buffer, kLabelBufferSize);
  }
  expectNoBreach("the name callback");
  const std::string bufferName = std::to_string(kLabelBufferSize) + "-byte label buffer";
  // Scans the guard from its far end for the last byte that differs from the fill. If the plug-in
  // changed the first three guard bytes, past is 3; an untouched guard gives 0.
  const auto guardEnd = std::find_if(region.rbegin(), region.rend() - kLabelBufferSize,
                                     [](char byte) { return byte != kLabelGuardFill; });
  if (const auto past = (region.rend() - kLabelBufferSize) - guardEnd; past > 0) {
    throw std::runtime_error("the plug-in's CameraName wrote " + std::to_string(past) +
                             " byte(s) past the end of the host's " + bufferName);
  }
  // Overflow is checked first, so a plug-in that both overflows and answers another address is
  // reported for the overflow.
  if (answer != buffer) {
    throw std::runtime_error("the plug-in's CameraName answered another address than the "
                             "host's " +
                             bufferName);
  }
  const char *end = static_cast<const char *>(std::memchr(buffer, '\0', kLabelBufferSize));
  if (end == nullptr) {
    throw std::runtime_error("the plug-in's CameraName left no NUL in the host's " + bufferName);
  }
  return std::string(static_cast<const char *>(buffer), end);
}

int32_t PluginSession::key(uint32_t code) {
  // The code is part of the description, so a crash or breach message names the key being handled.
  const std::string description = "the key callback with code " + std::to_string(code);
  int32_t answer = 0;
  {
    const NotedCall call(description);
    answer = guarded(TARVEX_CALLBACK(callbacks_, Key))(code);
  }
  expectNoBreach(description.c_str());
  return answer;
}

Vec3 PluginSession::update(InstanceSlot *slot, const Vec3 &target,
                           std::array<double, 2> startAngles) {
  Vec3 out{};
  {
    const NotedCall call("the update callback");
    guarded(TARVEX_CALLBACK(callbacks_, Update))(slot, &target, startAngles.data(), &out);
  }
  expectNoBreach("the update callback");
  return out;
}

void PluginSession::kill() {
  const NotedCall call("DLLKill");
  exports().kill();
}

} // namespace tarvex::host
