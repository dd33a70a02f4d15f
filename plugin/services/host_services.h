// The plug-in's copy of the host service table and one thin call per service it uses.
// A call through an empty entry calls nothing and answers zero.
#pragma once

#include "tarvex/tarvex_abi.h"

namespace tarvex {

InstanceSlot *HostInstanceSlot();
void HostRegisterCamera(uint32_t hostHandle, uint32_t classCode, uint32_t idCode);
Vec3 HostPolarToPoint(const Vec3 &base, const Polar3 &offset);
Polar3 HostPointToPolar(const Vec3 &point, const Vec3 &target);
uint32_t HostActiveCamera();
void HostSetAngles(float angle1, float angle2, int32_t mode);
void HostShowText(const char *text, int32_t mode);
void *HostAlloc(uint32_t size);
void HostFree(void *block);
uint32_t HostClock();
int32_t HostResetBlocked();

} // namespace tarvex
