/* The stand-in host's service functions, with the exact types of the service table, each passing
 * its call on to the stand-in host. Needs no C library, so any compiler for the host's platform
 * can build it, alone. */
#include "host/stand_in/host_backend.h"

#define TARVEX_VALUE_SERVICE(Name, index, Result, parameters, arguments)                           \
  static Result TARVEX_CDECL service##Name parameters { return standIn##Name arguments; }
#define TARVEX_VOID_SERVICE(Name, index, Result, parameters, arguments)                            \
  static void TARVEX_CDECL service##Name parameters { standIn##Name arguments; }
TARVEX_HOST_SERVICES(TARVEX_VALUE_SERVICE, TARVEX_VOID_SERVICE)

void standInFillServiceTable(HostServices *table) {
  for (size_t index = 0; index < HostServiceCount; ++index) {
    table->entries[index] = NULL;
  }
#define TARVEX_INSTALL(Name, ...) table->entries[HostEntry##Name] = (TarvexEntry)service##Name;
  TARVEX_HOST_SERVICES(TARVEX_INSTALL, TARVEX_INSTALL)
}
