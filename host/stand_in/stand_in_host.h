// The stand-in host behind the service table: scripted answers, instance slots, a checking
// allocator, the geometry, and a log of every call the plug-in makes into the host.
// One StandInHost is current at a time; the service functions reach it.
#pragma once

#include "tarvex/tarvex_abi.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tarvex::host {

struct HostCall {
  HostServiceIndex entry;
  std::vector<double> args;      // numeric arguments in order, Vec3 and Polar3 flattened
  std::vector<double> result;    // numeric result, flattened
  const void *address = nullptr; // the one address involved: slot, block or text
  std::string text;              // the text passed to HostShowText
};

const char *serviceName(HostServiceIndex entry);

// The largest block HostAlloc hands out; a larger request is refused as a breach.
inline constexpr uint32_t kMostAllocatedBytes = 64u << 20;

// True while a service function runs, whichever table reached it: that time is host code.
bool serviceRunning();

class StandInHost {
public:
  StandInHost();
  ~StandInHost();
  StandInHost(const StandInHost &) = delete;
  StandInHost &operator=(const StandInHost &) = delete;

  // The table handed to DLLInitPrivate: the services, every other entry empty.
  const HostServices &services() const { return services_; }

  // Scripted answers.
  uint32_t activeCamera = CameraIdCode;
  uint32_t clock = 0;
  int32_t resetBlocked = 0;
  int32_t registerAnswer = 1;
  bool slotsAvailable = true;
  bool memoryAvailable = true;
  std::function<Vec3(const Vec3 &, const Polar3 &)> polarToPoint;
  std::function<Polar3(const Vec3 &, const Vec3 &)> pointToPolar;

  // Every call since construction or the last clearCalls().
  const std::vector<HostCall> &calls() const { return calls_; }
  std::vector<HostCall> callsTo(HostServiceIndex entry) const;
  void clearCalls() { calls_.clear(); }

  // Contract breaches seen by the services, each naming the service: a null text or pointer, a
  // block over kMostAllocatedBytes, a double free, a free of an unknown block. The service
  // answers zero (a null block, a zero vector) and returns normally.
  const std::vector<std::string> &breaches() const { return breaches_; }
  std::size_t liveBlocks() const { return live_.size(); }
  std::size_t allocations() const { return allocations_; }
  // Blocks that were written to after HostFree, by address.
  std::vector<const void *> freedBlocksWritten() const;

  // The behaviour of each host service, serve<Name> with the service's own parameters; a service
  // without one here is only logged (logCall) and answers zero.
  // Slots while slotsAvailable; blocks of the checking allocator while memoryAvailable, up to
  // kMostAllocatedBytes each.
  InstanceSlot *serveInstanceSlot(int32_t referenceNumber);
  void *serveAlloc(uint32_t size);
  void serveFree(void *block);
  // The scripted answers and geometry above.
  int32_t serveRegisterCamera(uint32_t hostHandle, uint32_t classCode, uint32_t idCode);
  Vec3 servePolarToPoint(const Vec3 *base, const Polar3 *offset);
  Polar3 servePointToPolar(const Vec3 *point, const Vec3 *target);
  uint32_t serveActiveCamera();
  uint32_t serveClock();
  int32_t serveResetBlocked();
  // Logged only; the text as it was during the call.
  void serveSetAngles(float angle1, float angle2, int32_t mode);
  void serveShowText(const char *text, int32_t mode);
  void logCall(HostServiceIndex entry) { record({entry, {}, {}, nullptr, {}}); }

private:
  void record(HostCall call) { calls_.push_back(std::move(call)); }

  HostServices services_{};
  StandInHost *previous_;
  std::vector<HostCall> calls_;
  std::deque<InstanceSlot> slots_;
  std::map<void *, std::vector<std::byte>> live_;
  std::map<void *, std::vector<std::byte>> freed_;
  std::size_t allocations_ = 0;
  std::vector<std::string> breaches_;
};

} // namespace tarvex::host
