// DLLInit and DLLKill: the entry points that fill the host's records and register the camera.
#pragma once

#include "plugin/tarvex_abi.h"

TARVEX_EXTERN_C TARVEX_EXPORT int32_t TARVEX_CDECL DLLInit(PluginCallbacks *callbacks,
                                                           PluginInfo *info, uint32_t hostHandle);
TARVEX_EXTERN_C TARVEX_EXPORT void TARVEX_CDECL DLLKill(void);
