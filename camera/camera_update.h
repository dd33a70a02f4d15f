// The per-frame placement: carries out a fresh placement or the pending command, then reports
// the camera position, the status line and the view angles to the host.
#pragma once

#include "tarvex/tarvex_abi.h"

namespace tarvex {

void TARVEX_CDECL CameraUpdate(InstanceSlot *slot, const Vec3 *target, const double *startAngles,
                               Vec3 *out);

} // namespace tarvex
