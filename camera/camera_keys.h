// Key presses: five key codes become the pending command of the current instance.
#pragma once

#include "plugin/tarvex_abi.h"

namespace tarvex {

enum KeyCode : uint32_t { KeyUp = 72, KeyLeft = 75, KeyRight = 77, KeyEnd = 79, KeyDown = 80 };

int32_t TARVEX_CDECL CameraKey(uint32_t code);

} // namespace tarvex
