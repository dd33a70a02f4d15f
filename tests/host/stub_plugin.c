/* A library with the plug-in's five entry points, less the one TARVEX_STUB_WITHOUT names, for
 * the loader's error paths; TARVEX_STUB_FAULT makes one entry point misbehave: a crash in
 * DLLInitPrivate, exit(42) in DLLInit, or DLLInit never returning. */
#include "tarvex/tarvex_abi.h"

#include <stdlib.h>

#define TARVEX_STUB_NONE 0
#define TARVEX_STUB_DLLGetSDKVersion 1
#define TARVEX_STUB_DLLInitPrivate 2
#define TARVEX_STUB_DLLGetReferenceNumber 3
#define TARVEX_STUB_DLLInit 4
#define TARVEX_STUB_DLLKill 5

#define TARVEX_STUB_CRASH 1
#define TARVEX_STUB_EXIT 2
#define TARVEX_STUB_SPIN 3

#ifndef TARVEX_STUB_FAULT
#define TARVEX_STUB_FAULT TARVEX_STUB_NONE
#endif

#if TARVEX_STUB_WITHOUT != TARVEX_STUB_DLLGetSDKVersion
TARVEX_EXPORT int32_t TARVEX_CDECL DLLGetSDKVersion(void) { return 0; }
#endif

#if TARVEX_STUB_WITHOUT != TARVEX_STUB_DLLInitPrivate
TARVEX_EXPORT int32_t TARVEX_CDECL DLLInitPrivate(const HostServices *table, int32_t reference) {
  (void)table;
#if TARVEX_STUB_FAULT == TARVEX_STUB_CRASH
  int32_t *volatile unmapped = (int32_t *)16; /* the first page is never mapped */
  *unmapped = reference;
#endif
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
#if TARVEX_STUB_FAULT == TARVEX_STUB_EXIT
  exit(42);
#elif TARVEX_STUB_FAULT == TARVEX_STUB_SPIN
  for (volatile unsigned spins = 0;; ++spins) {
  }
#endif
  return 1;
}
#endif

#if TARVEX_STUB_WITHOUT != TARVEX_STUB_DLLKill
TARVEX_EXPORT void TARVEX_CDECL DLLKill(void) {}
#endif
