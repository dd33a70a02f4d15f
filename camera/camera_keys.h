// Key presses: five key codes become the pending command of the current instance.
#pragma once

#include "tarvex/tarvex_abi.h"

namespace tarvex {

int32_t TARVEX_CDECL CameraKey(uint32_t code);

} // namespace tarvex
