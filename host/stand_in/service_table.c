/* The stand-in host's service functions, with the exact types of the service table. Needs no C
 * library, so any compiler for the host's platform can build it, alone. */
#include "host/stand_in/host_backend.h"

static InstanceSlot *TARVEX_CDECL serviceInstanceSlot(int32_t referenceNumber) {
  return standInInstanceSlot(referenceNumber);
}

static int32_t TARVEX_CDECL serviceRegisterCamera(uint32_t hostHandle, uint32_t classCode,
                                                  uint32_t idCode) {
  return standInRegisterCamera(hostHandle, classCode, idCode);
}

static Vec3 TARVEX_CDECL servicePolarToPoint(const Vec3 *base, const Polar3 *offset) {
  Vec3 result;
  standInPolarToPoint(base, offset, &result);
  return result;
}

static Polar3 TARVEX_CDECL servicePointToPolar(const Vec3 *point, const Vec3 *target) {
  Polar3 result;
  standInPointToPolar(point, target, &result);
  return result;
}

static uint32_t TARVEX_CDECL serviceActiveCamera(void) { return standInActiveCamera(); }

static void TARVEX_CDECL serviceSetAngles(float angle1, float angle2, int32_t mode) {
  standInSetAngles(angle1, angle2, mode);
}

static void TARVEX_CDECL serviceShowText(const char *text, int32_t mode) {
  standInShowText(text, mode);
}

static void *TARVEX_CDECL serviceAlloc(uint32_t size) { return standInAlloc(size); }

static void TARVEX_CDECL serviceFree(void *block) { standInFree(block); }

static uint32_t TARVEX_CDECL serviceClock(void) { return standInClock(); }

static int32_t TARVEX_CDECL serviceResetBlocked(void) { return standInResetBlocked(); }

#define TARVEX_INSTALL(table, index, function) (table)->entries[index] = (TarvexEntry)(function)

void standInFillServiceTable(HostServices *table) {
  for (size_t index = 0; index < HostServiceCount; ++index) {
    table->entries[index] = NULL;
  }
  TARVEX_INSTALL(table, HostEntryInstanceSlot, serviceInstanceSlot);
  TARVEX_INSTALL(table, HostEntryRegisterCamera, serviceRegisterCamera);
  TARVEX_INSTALL(table, HostEntryPolarToPoint, servicePolarToPoint);
  TARVEX_INSTALL(table, HostEntryPointToPolar, servicePointToPolar);
  TARVEX_INSTALL(table, HostEntryActiveCamera, serviceActiveCamera);
  TARVEX_INSTALL(table, HostEntrySetAngles, serviceSetAngles);
  TARVEX_INSTALL(table, HostEntryShowText, serviceShowText);
  TARVEX_INSTALL(table, HostEntryAlloc, serviceAlloc);
  TARVEX_INSTALL(table, HostEntryFree, serviceFree);
  TARVEX_INSTALL(table, HostEntryClock, serviceClock);
  TARVEX_INSTALL(table, HostEntryResetBlocked, serviceResetBlocked);
}
