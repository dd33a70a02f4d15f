/*
 * Returns this process's id as an int, from _getpid on Windows or getpid elsewhere.
 */
#include "host/loader/process_id.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tarvex::host {

int currentProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

} // namespace tarvex::host
