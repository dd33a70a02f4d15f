/*
 * Keeps a copy of the host's service table and the reference number that DLLInitPrivate hands
 * over, and sends each tarvex::Host* call through its table entry with callHost. Before the
 * hand-over the table is zeroed, so a call reaches no host code and answers a value-initialised
 * result. DLLGetReferenceNumber reads back the stored number, and DLLGetSDKVersion answers the
 * TarvexSdkVersion constant.
 */
#include "plugin/services/host_services.h"

namespace tarvex {
namespace {

// constinit makes this zero-filled before any code runs, so a call made before DLLInitPrivate
// finds empty entries.
constinit HostServices hostServices{};
// Passed to HostInstanceSlot as its argument; stays 0 until the hand-over, as the entry-point test
// expects.
constinit int32_t referenceNumber = 0;

// Calls entry `index` as a function of type Fn; an empty entry answers a zero value.
template <typename Fn, typename... Args> auto callHost(HostServiceIndex index, Args... args) {
  const auto function = reinterpret_cast<Fn>(hostServices.entries[index]);
  using Result = decltype(function(args...));
  // Result() gives nullptr for HostAlloc and 0 for HostClock; for a void entry, returning void()
  // is valid and does nothing.
  if (function == nullptr) {
    return Result();
  }
  return function(args...);
}

} // namespace

InstanceSlot *HostInstanceSlot() {
  return callHost<HostInstanceSlotFn>(HostEntryInstanceSlot, referenceNumber);
}

void HostRegisterCamera(uint32_t hostHandle, uint32_t classCode, uint32_t idCode) {
  callHost<HostRegisterCameraFn>(HostEntryRegisterCamera, hostHandle, classCode, idCode);
}

Vec3 HostPolarToPoint(const Vec3 &base, const Polar3 &offset) {
  // The host gets the addresses of the caller's objects, which are valid only for this call.
  return callHost<HostPolarToPointFn>(HostEntryPolarToPoint, &base, &offset);
}

Polar3 HostPointToPolar(const Vec3 &point, const Vec3 &target) {
  return callHost<HostPointToPolarFn>(HostEntryPointToPolar, &point, &target);
}

uint32_t HostActiveCamera() { return callHost<HostActiveCameraFn>(HostEntryActiveCamera); }

void HostSetAngles(float angle1, float angle2, int32_t mode) {
  callHost<HostSetAnglesFn>(HostEntrySetAngles, angle1, angle2, mode);
}

void HostShowText(const char *text, int32_t mode) {
  callHost<HostShowTextFn>(HostEntryShowText, text, mode);
}

void *HostAlloc(uint32_t size) { return callHost<HostAllocFn>(HostEntryAlloc, size); }

void HostFree(void *block) { callHost<HostFreeFn>(HostEntryFree, block); }

uint32_t HostClock() { return callHost<HostClockFn>(HostEntryClock); }

int32_t HostResetBlocked() { return callHost<HostResetBlockedFn>(HostEntryResetBlocked); }

} // namespace tarvex

int32_t DLLGetSDKVersion(void) { return TarvexSdkVersion; }

int32_t DLLInitPrivate(const HostServices *table, int32_t reference) {
  // The whole table is copied, so the caller's table need not outlive this call; table must not be
  // null.
  tarvex::hostServices = *table;
  tarvex::referenceNumber = reference;
  // Echoes the number back: a hand-over of 7 answers 7.
  return reference;
}

int32_t DLLGetReferenceNumber(void) { return tarvex::referenceNumber; }
