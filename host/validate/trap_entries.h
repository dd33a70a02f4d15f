// Trap functions for service table entries the plug-in must never call. Each knows its entry and
// why it must not be called; calling one ends the check with a fatal breach naming the call.
#pragma once

#include "tarvex/tarvex_abi.h"

namespace tarvex::validate {

enum class TrapKind {
  UnusedEntry,     // none of the services the plug-in may use
  StaleTable,      // the host's table changed after DLLInitPrivate returned
  SupersededTable, // a table that a later DLLInitPrivate replaced
};

TarvexEntry trapEntry(TrapKind kind, int index);

} // namespace tarvex::validate
