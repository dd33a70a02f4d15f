#include "host/stand_in/stand_in_host.h"

#include "host/stand_in/geometry.h"
#include "host/stand_in/host_backend.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>

namespace tarvex::host {
namespace {

// The fresh fill makes uninitialised reads recognisable; freedBlocksWritten looks for bytes that
// no longer match the freed fill.
constexpr std::byte kFreshFill{0xA5};
constexpr std::byte kFreedFill{0xDD};

StandInHost *current = nullptr;
bool serving = false;

// Marks its lifetime as a service running.
class Serving {
public:
  // Keeps the outer value, so a service running inside another restores `serving` correctly on
  // exit.
  Serving() : outer_(std::exchange(serving, true)) {}
  ~Serving() { serving = outer_; }
  Serving(const Serving &) = delete;
  Serving &operator=(const Serving &) = delete;

private:
  bool outer_;
};

// Runs a service on the current stand-in host through `serve`, or only logs the call when the
// host has no behaviour for it; answers zero when no stand-in host is current.
template <typename Result, typename Serve> Result forward(HostServiceIndex entry, Serve serve) {
  // With no current host, each service answers a value-initialised Result (zero, null or a zero
  // vector) and nothing is logged.
  if (current == nullptr) {
    return Result();
  }
  Serving running;
  // The lambda's trailing decltype makes it not invocable when StandInHost has no serve<Name>.
  // This branch therefore chooses, at compile time, between serving the call and only logging it.
  if constexpr (std::is_invocable_v<Serve, StandInHost &>) {
    return serve(*current);
  } else {
    current->logCall(entry);
    return Result();
  }
}

std::string describeBlock(const char *what, const void *block) {
  // 96 bytes holds the message and the pointer; snprintf truncates anything longer.
  char text[96];
  std::snprintf(text, sizeof(text), "HostFree: %s %p", what, block);
  return text;
}

std::string nullArgument(const char *service, const char *argument) {
  return std::string("the plug-in called ") + service + " with a null " + argument;
}

} // namespace

// The cases are generated from the same service list that builds the table, so each listed index
// gets "Host" followed by its name.
const char *serviceName(HostServiceIndex entry) {
  switch (entry) {
#define TARVEX_SERVICE_NAME(Name, ...)                                                             \
  case HostEntry##Name:                                                                            \
    return "Host" #Name;
    TARVEX_HOST_SERVICES(TARVEX_SERVICE_NAME, TARVEX_SERVICE_NAME)
#undef TARVEX_SERVICE_NAME
  default:
    return "unknown host service";
  }
}

bool serviceRunning() { return serving; }

// previous_ saves the outer host for the destructor to restore, so nested hosts must end in the
// reverse order of their construction.
StandInHost::StandInHost()
    : polarToPoint(host::polarToPoint), pointToPolar(host::pointToPolar), previous_(current) {
  standInFillServiceTable(&services_);
  current = this;
}

StandInHost::~StandInHost() { current = previous_; }

std::vector<HostCall> StandInHost::callsTo(HostServiceIndex entry) const {
  std::vector<HostCall> matching;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(matching),
               [entry](const HostCall &call) { return call.entry == entry; });
  return matching;
}

std::vector<const void *> StandInHost::freedBlocksWritten() const {
  std::vector<const void *> written;
  for (const auto &[block, bytes] : freed_) {
    // A freed block counts as written if any byte differs from the freed fill.
    if (std::any_of(bytes.begin(), bytes.end(), [](std::byte b) { return b != kFreedFill; })) {
      written.push_back(block);
    }
  }
  return written;
}

InstanceSlot *StandInHost::serveInstanceSlot(int32_t referenceNumber) {
  // A deque keeps earlier slots at their addresses while more are added. When slotsAvailable is
  // false the answer is null, but the call is still logged.
  InstanceSlot *slot = slotsAvailable ? &slots_.emplace_back(nullptr) : nullptr;
  record({HostEntryInstanceSlot, {double(referenceNumber)}, {}, slot, {}});
  return slot;
}

int32_t StandInHost::serveRegisterCamera(uint32_t hostHandle, uint32_t classCode, uint32_t idCode) {
  record({HostEntryRegisterCamera,
          {double(hostHandle), double(classCode), double(idCode)},
          {double(registerAnswer)},
          nullptr,
          {}});
  return registerAnswer;
}

Vec3 StandInHost::servePolarToPoint(const Vec3 *base, const Polar3 *offset) {
  if (base == nullptr || offset == nullptr) {
    // Only the first null argument is named. The call is logged with no arguments and answers a
    // zero vector.
    breaches_.push_back(nullArgument("HostPolarToPoint", base == nullptr ? "base" : "offset"));
    record({HostEntryPolarToPoint, {}, {}, nullptr, {}});
    return {};
  }
  const Vec3 point = polarToPoint(*base, *offset);
  record({HostEntryPolarToPoint,
          {base->x, base->y, base->z, offset->angle1, offset->angle2, offset->distance},
          {point.x, point.y, point.z},
          nullptr,
          {}});
  return point;
}

Polar3 StandInHost::servePointToPolar(const Vec3 *point, const Vec3 *target) {
  if (point == nullptr || target == nullptr) {
    breaches_.push_back(nullArgument("HostPointToPolar", point == nullptr ? "point" : "target"));
    record({HostEntryPointToPolar, {}, {}, nullptr, {}});
    return {};
  }
  const Polar3 polar = pointToPolar(*point, *target);
  record({HostEntryPointToPolar,
          {point->x, point->y, point->z, target->x, target->y, target->z},
          {polar.angle1, polar.angle2, polar.distance},
          nullptr,
          {}});
  return polar;
}

uint32_t StandInHost::serveActiveCamera() {
  record({HostEntryActiveCamera, {}, {double(activeCamera)}, nullptr, {}});
  return activeCamera;
}

void StandInHost::serveSetAngles(float angle1, float angle2, int32_t mode) {
  record({HostEntrySetAngles, {angle1, angle2, double(mode)}, {}, nullptr, {}});
}

void StandInHost::serveShowText(const char *text, int32_t mode) {
  if (text == nullptr) {
    breaches_.push_back(nullArgument("HostShowText", "text"));
  }
  // The text is copied during the call, since the plug-in's buffer may change after it. The
  // address keeps the pointer itself.
  record({HostEntryShowText, {double(mode)}, {}, text, text == nullptr ? "" : text});
}

void *StandInHost::serveAlloc(uint32_t size) {
  void *block = nullptr;
  // A request over the limit is a breach and answers null even while memoryAvailable is true.
  // memoryAvailable false answers null with no breach.
  if (size > kMostAllocatedBytes) {
    breaches_.push_back("the plug-in called HostAlloc(" + std::to_string(size) +
                        "), over the host's limit of " + std::to_string(kMostAllocatedBytes) +
                        " bytes per block");
  } else if (memoryAvailable) {
    // The vector owns the block and its data pointer is the address handed out. Moving the vector
    // into the map keeps that same buffer.
    std::vector<std::byte> bytes(size, kFreshFill);
    block = bytes.data();
    live_.emplace(block, std::move(bytes));
    // Counts successful allocations only; refused and oversized requests are not counted.
    ++allocations_;
  }
  record({HostEntryAlloc, {double(size)}, {}, block, {}});
  return block;
}

void StandInHost::serveFree(void *block) {
  // Logged before the checks, so a free that breaches still appears in the call log.
  record({HostEntryFree, {}, {}, block, {}});
  if (auto found = live_.find(block); found != live_.end()) {
    // extract and insert move the map node without copying the bytes. The block stays owned and is
    // never released, so a later free of it is recognised as a double free.
    std::fill(found->second.begin(), found->second.end(), kFreedFill);
    freed_.insert(live_.extract(found));
  } else if (freed_.count(block) != 0) {
    breaches_.push_back(describeBlock("double free of block", block));
  } else {
    breaches_.push_back(describeBlock("free of unknown block", block));
  }
}

uint32_t StandInHost::serveClock() {
  record({HostEntryClock, {}, {double(clock)}, nullptr, {}});
  return clock;
}

int32_t StandInHost::serveResetBlocked() {
  record({HostEntryResetBlocked, {}, {double(resetBlocked)}, nullptr, {}});
  return resetBlocked;
}

} // namespace tarvex::host

// Defines each standIn<Name> with C linkage to match the prototypes in host_backend.h. The lambda
// is generic so that forward can test whether it can be invoked.
#define TARVEX_FORWARDER(Name, index, Result, parameters, arguments)                               \
  Result standIn##Name parameters {                                                                \
    return tarvex::host::forward<Result>(HostEntry##Name,                                          \
                                         [&](auto &host) -> decltype(host.serve##Name arguments) { \
                                           return host.serve##Name arguments;                      \
                                         });                                                       \
  }
extern "C" {
TARVEX_HOST_SERVICES(TARVEX_FORWARDER, TARVEX_FORWARDER)
}
