// The DLL's entry point, in place of the C runtime's start-up code: loading and unloading do no
// work and report success.
#include <windows.h>

extern "C" BOOL WINAPI TarvexDllEntry(HINSTANCE, DWORD, LPVOID) { return TRUE; }
