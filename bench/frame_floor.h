// The floor: the least a frame can do through the same host table as the plug-in, that is the
// same indirect host calls and one integer formatted into a fixed buffer. Each figure of the
// plug-in is set against the floor measured in the same run.
#pragma once

#include "tarvex/tarvex_abi.h"

namespace tarvex::bench {

// Copies the table as the plug-in does and puts the floor's camera at `camera`.
void floorHandOver(const HostServices &table, const Vec3 &camera);

// A frame with nothing to carry out: measure, show the distance, set the angles (three calls).
void TARVEX_CDECL floorUpdate(InstanceSlot *slot, const Vec3 *target, const double *startAngles,
                              Vec3 *out);
// A frame that first steps the camera along the measured angles (four calls).
void TARVEX_CDECL floorStepUpdate(InstanceSlot *slot, const Vec3 *target, const double *startAngles,
                                  Vec3 *out);
// A frame that first turns the camera about the target at the measured distance (four calls).
void TARVEX_CDECL floorSwingUpdate(InstanceSlot *slot, const Vec3 *target,
                                   const double *startAngles, Vec3 *out);
// A key: confirm the active camera, read the clock, keep the command (two calls).
int32_t TARVEX_CDECL floorKey(uint32_t code);

} // namespace tarvex::bench
