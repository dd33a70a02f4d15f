// A 537-entry service table as the validator hands it over: it ends against a guard page, its
// services are the stand-in host's, and every other entry is a trap.
#pragma once

#include "host/validate/guarded_memory.h"
#include "host/validate/trap_entries.h"

namespace tarvex::validate {

class GuardedServiceTable {
public:
  GuardedServiceTable();

  const HostServices *get() const { return table_; }
  // Every entry, the services included, becomes a trap of that kind.
  void turnIntoTraps(TrapKind kind);

private:
  GuardedRegion region_;
  HostServices *table_;
};

} // namespace tarvex::validate
