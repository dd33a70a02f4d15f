/* What the stand-in host's service functions call into: standIn<Name> for each host service, with
 * the service's own parameters and result but the platform's default calling convention, so the
 * service functions can be built by another compiler than the rest of the host. */
#ifndef TARVEX_HOST_BACKEND_H
#define TARVEX_HOST_BACKEND_H

#include "tarvex/tarvex_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TARVEX_BACKEND_PROTOTYPE(Name, index, Result, parameters, arguments)                       \
  Result standIn##Name parameters;
TARVEX_HOST_SERVICES(TARVEX_BACKEND_PROTOTYPE, TARVEX_BACKEND_PROTOTYPE)
#undef TARVEX_BACKEND_PROTOTYPE

/* Fills the services of TARVEX_HOST_SERVICES and leaves every other entry empty. */
void standInFillServiceTable(HostServices *table);

#ifdef __cplusplus
}
#endif

#endif /* TARVEX_HOST_BACKEND_H */
