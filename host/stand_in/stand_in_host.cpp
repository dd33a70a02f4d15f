#include "host/stand_in/stand_in_host.h"

#include "host/stand_in/geometry.h"
#include "host/stand_in/host_backend.h"

#include <algorithm>
#include <cstdio>

namespace tarvex::host {
namespace {

constexpr std::byte kFreshFill{0xA5};
constexpr std::byte kFreedFill{0xDD};

StandInHost *current = nullptr;

std::string describeBlock(const char *what, const void *block) {
  char text[96];
  std::snprintf(text, sizeof(text), "HostFree: %s %p", what, block);
  return text;
}

} // namespace

const char *serviceName(HostServiceIndex entry) {
  switch (entry) {
  case HostEntryInstanceSlot:
    return "HostInstanceSlot";
  case HostEntryRegisterCamera:
    return "HostRegisterCamera";
  case HostEntryPolarToPoint:
    return "HostPolarToPoint";
  case HostEntryPointToPolar:
    return "HostPointToPolar";
  case HostEntryActiveCamera:
    return "HostActiveCamera";
  case HostEntrySetAngles:
    return "HostSetAngles";
  case HostEntryShowText:
    return "HostShowText";
  case HostEntryAlloc:
    return "HostAlloc";
  case HostEntryFree:
    return "HostFree";
  case HostEntryClock:
    return "HostClock";
  case HostEntryResetBlocked:
    return "HostResetBlocked";
  default:
    return "unknown host service";
  }
}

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
    if (std::any_of(bytes.begin(), bytes.end(), [](std::byte b) { return b != kFreedFill; })) {
      written.push_back(block);
    }
  }
  return written;
}

InstanceSlot *StandInHost::instanceSlot(int32_t referenceNumber) {
  InstanceSlot *slot = slotsAvailable ? &slots_.emplace_back(nullptr) : nullptr;
  record({HostEntryInstanceSlot, {double(referenceNumber)}, {}, slot, {}});
  return slot;
}

int32_t StandInHost::registerCamera(uint32_t hostHandle, uint32_t classCode, uint32_t idCode) {
  record({HostEntryRegisterCamera,
          {double(hostHandle), double(classCode), double(idCode)},
          {double(registerAnswer)},
          nullptr,
          {}});
  return registerAnswer;
}

Vec3 StandInHost::polarToPointService(const Vec3 &base, const Polar3 &offset) {
  const Vec3 point = polarToPoint(base, offset);
  record({HostEntryPolarToPoint,
          {base.x, base.y, base.z, offset.angle1, offset.angle2, offset.distance},
          {point.x, point.y, point.z},
          nullptr,
          {}});
  return point;
}

Polar3 StandInHost::pointToPolarService(const Vec3 &point, const Vec3 &target) {
  const Polar3 polar = pointToPolar(point, target);
  record({HostEntryPointToPolar,
          {point.x, point.y, point.z, target.x, target.y, target.z},
          {polar.angle1, polar.angle2, polar.distance},
          nullptr,
          {}});
  return polar;
}

uint32_t StandInHost::activeCameraService() {
  record({HostEntryActiveCamera, {}, {double(activeCamera)}, nullptr, {}});
  return activeCamera;
}

void StandInHost::setAngles(float angle1, float angle2, int32_t mode) {
  record({HostEntrySetAngles, {angle1, angle2, double(mode)}, {}, nullptr, {}});
}

void StandInHost::showText(const char *text, int32_t mode) {
  record({HostEntryShowText, {double(mode)}, {}, text, text});
}

void *StandInHost::alloc(uint32_t size) {
  void *block = nullptr;
  if (memoryAvailable) {
    std::vector<std::byte> bytes(size, kFreshFill);
    block = bytes.data();
    live_.emplace(block, std::move(bytes));
    ++allocations_;
  }
  record({HostEntryAlloc, {double(size)}, {}, block, {}});
  return block;
}

void StandInHost::free(void *block) {
  record({HostEntryFree, {}, {}, block, {}});
  if (auto found = live_.find(block); found != live_.end()) {
    std::fill(found->second.begin(), found->second.end(), kFreedFill);
    freed_.insert(live_.extract(found));
  } else if (freed_.count(block) != 0) {
    breaches_.push_back(describeBlock("double free of block", block));
  } else {
    breaches_.push_back(describeBlock("free of unknown block", block));
  }
}

uint32_t StandInHost::clockService() {
  record({HostEntryClock, {}, {double(clock)}, nullptr, {}});
  return clock;
}

int32_t StandInHost::resetBlockedService() {
  record({HostEntryResetBlocked, {}, {double(resetBlocked)}, nullptr, {}});
  return resetBlocked;
}

} // namespace tarvex::host

using tarvex::host::current;

extern "C" {

InstanceSlot *standInInstanceSlot(int32_t referenceNumber) {
  return current ? current->instanceSlot(referenceNumber) : nullptr;
}

int32_t standInRegisterCamera(uint32_t hostHandle, uint32_t classCode, uint32_t idCode) {
  return current ? current->registerCamera(hostHandle, classCode, idCode) : 0;
}

void standInPolarToPoint(const Vec3 *base, const Polar3 *offset, Vec3 *result) {
  *result = current ? current->polarToPointService(*base, *offset) : Vec3{};
}

void standInPointToPolar(const Vec3 *point, const Vec3 *target, Polar3 *result) {
  *result = current ? current->pointToPolarService(*point, *target) : Polar3{};
}

uint32_t standInActiveCamera(void) { return current ? current->activeCameraService() : 0; }

void standInSetAngles(float angle1, float angle2, int32_t mode) {
  if (current) {
    current->setAngles(angle1, angle2, mode);
  }
}

void standInShowText(const char *text, int32_t mode) {
  if (current) {
    current->showText(text, mode);
  }
}

void *standInAlloc(uint32_t size) { return current ? current->alloc(size) : nullptr; }

void standInFree(void *block) {
  if (current) {
    current->free(block);
  }
}

uint32_t standInClock(void) { return current ? current->clockService() : 0; }

int32_t standInResetBlocked(void) { return current ? current->resetBlockedService() : 0; }
}
