#include "bench/service_tables.h"

#include "host/stand_in/geometry.h"

#include <cstdlib>

namespace tarvex::bench {
namespace {

// The benchmarks hold one instance at a time, so one slot serves them all.
InstanceSlot instanceSlot = nullptr;
std::uint64_t allocations = 0;

// The trivial services, serve<Name> as in the list of host services.
struct NoOpHost {
  // Every call hands back the same slot.
  static InstanceSlot *TARVEX_CDECL serveInstanceSlot(int32_t) { return &instanceSlot; }
  static int32_t TARVEX_CDECL serveRegisterCamera(uint32_t, uint32_t, uint32_t) { return 1; }
  // The base comes back unchanged, so on this table a move leaves the point where it was and every
  // frame does the same work.
  static Vec3 TARVEX_CDECL servePolarToPoint(const Vec3 *base, const Polar3 *) { return *base; }
  static Polar3 TARVEX_CDECL servePointToPolar(const Vec3 *, const Vec3 *) {
    // The fixed distance 1000 is at or above the plug-in's near limit of 100, so forward frames
    // never switch the Up command to back.
    return {0.5, -0.01, kNoOpDistance};
  }
  static uint32_t TARVEX_CDECL serveActiveCamera() { return CameraIdCode; }
  static void TARVEX_CDECL serveSetAngles(float, float, int32_t) {}
  static void TARVEX_CDECL serveShowText(const char *, int32_t) {}
  static void *TARVEX_CDECL serveAlloc(uint32_t size) {
    ++allocations;
    return std::malloc(size);
  }
  static void TARVEX_CDECL serveFree(void *block) { std::free(block); }
  // With the clock stuck at 0, each Up key finds now - lastUpTime = 0 inside the window, so
  // upCommand never resets the command.
  static uint32_t TARVEX_CDECL serveClock() { return 0; }
  static int32_t TARVEX_CDECL serveResetBlocked() { return 0; }
};

struct GeometryHost : NoOpHost {
  static Vec3 TARVEX_CDECL servePolarToPoint(const Vec3 *base, const Polar3 *offset) {
    return host::polarToPoint(*base, *offset);
  }
  static Polar3 TARVEX_CDECL servePointToPolar(const Vec3 *point, const Vec3 *target) {
    return host::pointToPolar(*point, *target);
  }
};

// Each service Host has a function for; the entries of the others stay empty and answer zero.
template <typename Host> HostServices tableOf() {
  HostServices table{};
#define TARVEX_INSTALL(Name, ...)                                                                  \
  if constexpr (requires { &Host::serve##Name; }) {                                                \
    table.entries[HostEntry##Name] = reinterpret_cast<TarvexEntry>(&Host::serve##Name);            \
  }
  TARVEX_HOST_SERVICES(TARVEX_INSTALL, TARVEX_INSTALL)
#undef TARVEX_INSTALL
  return table;
}

} // namespace

const char *hostName(HostKind host) { return host == HostKind::NoOp ? "no-op" : "geometry"; }

const HostServices &serviceTable(HostKind host) {
  // Function-local statics are built once, on the first call, so the returned reference stays
  // valid for the whole run.
  static const HostServices noOp = tableOf<NoOpHost>();
  static const HostServices geometry = tableOf<GeometryHost>();
  return host == HostKind::NoOp ? noOp : geometry;
}

std::uint64_t hostAllocations() { return allocations; }

} // namespace tarvex::bench
