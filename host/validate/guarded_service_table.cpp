#include "host/validate/guarded_service_table.h"

#include "host/stand_in/host_backend.h"

namespace tarvex::validate {

GuardedServiceTable::GuardedServiceTable()
    : region_(sizeof(HostServices), "the host's 537-entry service table"),
      table_(reinterpret_cast<HostServices *>(region_.tail(sizeof(HostServices)))) {
  turnIntoTraps(TrapKind::UnusedEntry);
  HostServices services;
  standInFillServiceTable(&services);
  for (int index = 0; index < HostServiceCount; ++index) {
    if (services.entries[index] != nullptr) {
      table_->entries[index] = services.entries[index];
    }
  }
}

void GuardedServiceTable::turnIntoTraps(TrapKind kind) {
  for (int index = 0; index < HostServiceCount; ++index) {
    table_->entries[index] = trapEntry(kind, index);
  }
}

} // namespace tarvex::validate
