#include "host/validate/guarded_service_table.h"

#include "host/stand_in/host_backend.h"
#include "host/validate/plugin_heap.h"

namespace tarvex::validate {
namespace {

// Each service runs as host code and passes on to the current stand-in host.
InstanceSlot *TARVEX_CDECL serveInstanceSlot(int32_t referenceNumber) {
  HostCodeScope host;
  return standInInstanceSlot(referenceNumber);
}

int32_t TARVEX_CDECL serveRegisterCamera(uint32_t hostHandle, uint32_t classCode, uint32_t idCode) {
  HostCodeScope host;
  return standInRegisterCamera(hostHandle, classCode, idCode);
}

Vec3 TARVEX_CDECL servePolarToPoint(const Vec3 *base, const Polar3 *offset) {
  HostCodeScope host;
  Vec3 point;
  standInPolarToPoint(base, offset, &point);
  return point;
}

Polar3 TARVEX_CDECL servePointToPolar(const Vec3 *point, const Vec3 *target) {
  HostCodeScope host;
  Polar3 polar;
  standInPointToPolar(point, target, &polar);
  return polar;
}

uint32_t TARVEX_CDECL serveActiveCamera() {
  HostCodeScope host;
  return standInActiveCamera();
}

void TARVEX_CDECL serveSetAngles(float angle1, float angle2, int32_t mode) {
  HostCodeScope host;
  standInSetAngles(angle1, angle2, mode);
}

void TARVEX_CDECL serveShowText(const char *text, int32_t mode) {
  HostCodeScope host;
  standInShowText(text, mode);
}

void *TARVEX_CDECL serveAlloc(uint32_t size) {
  HostCodeScope host;
  return standInAlloc(size);
}

void TARVEX_CDECL serveFree(void *block) {
  HostCodeScope host;
  standInFree(block);
}

uint32_t TARVEX_CDECL serveClock() {
  HostCodeScope host;
  return standInClock();
}

int32_t TARVEX_CDECL serveResetBlocked() {
  HostCodeScope host;
  return standInResetBlocked();
}

template <typename Fn> void install(HostServices &table, HostServiceIndex index, Fn function) {
  table.entries[index] = reinterpret_cast<TarvexEntry>(function);
}

} // namespace

GuardedServiceTable::GuardedServiceTable()
    : region_(sizeof(HostServices), "the host's 537-entry service table"),
      table_(reinterpret_cast<HostServices *>(region_.tail(sizeof(HostServices)))) {
  turnIntoTraps(TrapKind::UnusedEntry);
  install(*table_, HostEntryInstanceSlot, serveInstanceSlot);
  install(*table_, HostEntryRegisterCamera, serveRegisterCamera);
  install(*table_, HostEntryPolarToPoint, servePolarToPoint);
  install(*table_, HostEntryPointToPolar, servePointToPolar);
  install(*table_, HostEntryActiveCamera, serveActiveCamera);
  install(*table_, HostEntrySetAngles, serveSetAngles);
  install(*table_, HostEntryShowText, serveShowText);
  install(*table_, HostEntryAlloc, serveAlloc);
  install(*table_, HostEntryFree, serveFree);
  install(*table_, HostEntryClock, serveClock);
  install(*table_, HostEntryResetBlocked, serveResetBlocked);
}

void GuardedServiceTable::turnIntoTraps(TrapKind kind) {
  for (int index = 0; index < HostServiceCount; ++index) {
    table_->entries[index] = trapEntry(kind, index);
  }
}

} // namespace tarvex::validate
