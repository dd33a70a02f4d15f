/* What the stand-in host's service functions call into. Only plain C types cross here, so the
 * service functions can be built by another compiler than the rest of the host. */
#ifndef TARVEX_HOST_BACKEND_H
#define TARVEX_HOST_BACKEND_H

#include "tarvex/tarvex_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

InstanceSlot *standInInstanceSlot(int32_t referenceNumber);
int32_t standInRegisterCamera(uint32_t hostHandle, uint32_t classCode, uint32_t idCode);
void standInPolarToPoint(const Vec3 *base, const Polar3 *offset, Vec3 *result);
void standInPointToPolar(const Vec3 *point, const Vec3 *target, Polar3 *result);
uint32_t standInActiveCamera(void);
void standInSetAngles(float angle1, float angle2, int32_t mode);
void standInShowText(const char *text, int32_t mode);
void *standInAlloc(uint32_t size);
void standInFree(void *block);
uint32_t standInClock(void);
int32_t standInResetBlocked(void);

/* Fills the eleven services the plug-in uses and leaves every other entry empty. */
void standInFillServiceTable(HostServices *table);

#ifdef __cplusplus
}
#endif

#endif /* TARVEX_HOST_BACKEND_H */
