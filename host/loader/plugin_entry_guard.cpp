/*
 * Hands each entry address back unchanged, null included.
 */
#include "host/loader/plugin_entry_guard.h"

namespace tarvex::host {

void *guardEntry(void *entry) { return entry; }

} // namespace tarvex::host
