#include "bench/service_tables.h"

#include "host/stand_in/geometry.h"

#include <cstdlib>

namespace tarvex::bench {
namespace {

// The benchmarks hold one instance at a time, so one slot serves them all.
InstanceSlot instanceSlot = nullptr;
std::uint64_t allocations = 0;

InstanceSlot *TARVEX_CDECL slotService(int32_t) { return &instanceSlot; }
int32_t TARVEX_CDECL registerService(uint32_t, uint32_t, uint32_t) { return 1; }
Vec3 TARVEX_CDECL noOpPolarToPoint(const Vec3 *base, const Polar3 *) { return *base; }
Polar3 TARVEX_CDECL noOpPointToPolar(const Vec3 *, const Vec3 *) {
  return {0.5, -0.01, kNoOpDistance};
}
Vec3 TARVEX_CDECL geometryPolarToPoint(const Vec3 *base, const Polar3 *offset) {
  return host::polarToPoint(*base, *offset);
}
Polar3 TARVEX_CDECL geometryPointToPolar(const Vec3 *point, const Vec3 *target) {
  return host::pointToPolar(*point, *target);
}
uint32_t TARVEX_CDECL activeCameraService() { return CameraIdCode; }
void TARVEX_CDECL setAnglesService(float, float, int32_t) {}
void TARVEX_CDECL showTextService(const char *, int32_t) {}
void *TARVEX_CDECL allocService(uint32_t size) {
  ++allocations;
  return std::malloc(size);
}
void TARVEX_CDECL freeService(void *block) { std::free(block); }
uint32_t TARVEX_CDECL clockService() { return 0; }
int32_t TARVEX_CDECL resetBlockedService() { return 0; }

template <typename Fn> void install(HostServices &table, HostServiceIndex index, Fn function) {
  table.entries[index] = reinterpret_cast<TarvexEntry>(function);
}

HostServices makeTable(HostKind host) {
  HostServices table{};
  install(table, HostEntryInstanceSlot, slotService);
  install(table, HostEntryRegisterCamera, registerService);
  if (host == HostKind::NoOp) {
    install(table, HostEntryPolarToPoint, noOpPolarToPoint);
    install(table, HostEntryPointToPolar, noOpPointToPolar);
  } else {
    install(table, HostEntryPolarToPoint, geometryPolarToPoint);
    install(table, HostEntryPointToPolar, geometryPointToPolar);
  }
  install(table, HostEntryActiveCamera, activeCameraService);
  install(table, HostEntrySetAngles, setAnglesService);
  install(table, HostEntryShowText, showTextService);
  install(table, HostEntryAlloc, allocService);
  install(table, HostEntryFree, freeService);
  install(table, HostEntryClock, clockService);
  install(table, HostEntryResetBlocked, resetBlockedService);
  return table;
}

} // namespace

const char *hostName(HostKind host) { return host == HostKind::NoOp ? "no-op" : "geometry"; }

const HostServices &serviceTable(HostKind host) {
  static const HostServices noOp = makeTable(HostKind::NoOp);
  static const HostServices geometry = makeTable(HostKind::StandInGeometry);
  return host == HostKind::NoOp ? noOp : geometry;
}

std::uint64_t hostAllocations() { return allocations; }

} // namespace tarvex::bench
