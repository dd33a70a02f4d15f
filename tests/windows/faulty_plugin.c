/* Stand-ins for faulty builds of the plug-in, one fault each, for the artifact check to reject.
 * All but the 64-bit one carry the C runtime's start-up code, which the plug-in must not. */
#if defined(FAULTY_STDCALL)
#define FAULTY_CALL __stdcall
#else
#define FAULTY_CALL __cdecl
#endif
#define FAULTY_EXPORT __declspec(dllexport)

#if defined(FAULTY_FOREIGN_IMPORT)
__declspec(dllimport) int __stdcall MessageBeep(unsigned type);
#endif

FAULTY_EXPORT int FAULTY_CALL DLLGetSDKVersion(void) { return 200; }

FAULTY_EXPORT int FAULTY_CALL DLLInitPrivate(const void *table, int reference) {
  (void)table;
  return reference;
}

FAULTY_EXPORT int FAULTY_CALL DLLGetReferenceNumber(void) { return 0; }

FAULTY_EXPORT int FAULTY_CALL DLLInit(void *callbacks, void *info, unsigned hostHandle) {
  (void)callbacks;
  (void)info;
  (void)hostHandle;
  return 1;
}

FAULTY_EXPORT void FAULTY_CALL DLLKill(void) {
#if defined(FAULTY_FOREIGN_IMPORT)
  MessageBeep(0);
#endif
}

#if defined(FAULTY_EXTRA_EXPORT)
FAULTY_EXPORT int DLLDumpState(void) { return 0; }
#endif
