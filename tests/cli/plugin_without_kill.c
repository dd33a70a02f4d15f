/* A library with four of the plug-in's five entry points: DLLKill is missing. Never called. */
#include "plugin/tarvex_abi.h"

TARVEX_EXPORT int32_t TARVEX_CDECL DLLGetSDKVersion(void) { return TarvexSdkVersion; }

TARVEX_EXPORT int32_t TARVEX_CDECL DLLInitPrivate(const HostServices *table, int32_t reference) {
  (void)table;
  return reference;
}

TARVEX_EXPORT int32_t TARVEX_CDECL DLLGetReferenceNumber(void) { return 0; }

TARVEX_EXPORT int32_t TARVEX_CDECL DLLInit(PluginCallbacks *callbacks, PluginInfo *info,
                                           uint32_t hostHandle) {
  (void)callbacks;
  (void)info;
  (void)hostHandle;
  return 1;
}
