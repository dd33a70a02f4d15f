/* A library with the plug-in's five entry points, less the one TARVEX_STUB_WITHOUT names, for
 * the loader's error paths. */
#include "tarvex/tarvex_abi.h"

#define TARVEX_STUB_DLLGetSDKVersion 1
#define TARVEX_STUB_DLLInitPrivate 2
#define TARVEX_STUB_DLLGetReferenceNumber 3
#define TARVEX_STUB_DLLInit 4
#define TARVEX_STUB_DLLKill 5

#if TARVEX_STUB_WITHOUT != TARVEX_STUB_DLLGetSDKVersion
TARVEX_EXPORT int32_t TARVEX_CDECL DLLGetSDKVersion(void) { return 0; }
#endif

#if TARVEX_STUB_WITHOUT != TARVEX_STUB_DLLInitPrivate
TARVEX_EXPORT int32_t TARVEX_CDECL DLLInitPrivate(const HostServices *table, int32_t reference) {
  (void)table;
  return reference;
}
#endif

#if TARVEX_STUB_WITHOUT != TARVEX_STUB_DLLGetReferenceNumber
TARVEX_EXPORT int32_t TARVEX_CDECL DLLGetReferenceNumber(void) { return 0; }
#endif

#if TARVEX_STUB_WITHOUT != TARVEX_STUB_DLLInit
TARVEX_EXPORT int32_t TARVEX_CDECL DLLInit(PluginCallbacks *callbacks, PluginInfo *info,
                                           uint32_t hostHandle) {
  (void)callbacks;
  (void)info;
  (void)hostHandle;
  return 1;
}
#endif

#if TARVEX_STUB_WITHOUT != TARVEX_STUB_DLLKill
TARVEX_EXPORT void TARVEX_CDECL DLLKill(void) {}
#endif
