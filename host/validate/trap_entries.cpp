/*
 * Builds, for each trap kind, a compile-time table of HostServiceCount distinct functions, each
 * instantiated with its kind and entry index. Because every entry has its own function, a call
 * through any entry reports which entry it was and why it may not be used, together with the
 * plug-in call in progress.
 */
#include "host/validate/trap_entries.h"

#include "host/stand_in/stand_in_host.h"
#include "host/loader/call_in_progress.h"
#include "host/validate/fatal_breach.h"

#include <array>
#include <string>
#include <utility>

namespace tarvex::validate {
namespace {

// For a service the host knows by name this gives "<name> (entry N)"; otherwise it gives just
// "entry N".
std::string entryName(int index) {
  const char *name = host::serviceName(static_cast<HostServiceIndex>(index));
  const std::string number = "entry " + std::to_string(index);
  return name == std::string("unknown host service") ? number : name + (" (" + number + ")");
}

[[noreturn]] void trapHit(TrapKind kind, int index) {
  const std::string call = host::callInProgress();
  switch (kind) {
  case TrapKind::UnusedEntry:
    fatalBreach(call + " called entry " + std::to_string(index) +
                " of the host's service table, which is none of the services it may use");
  case TrapKind::StaleTable:
    fatalBreach(call + " called " + entryName(index) +
                " through the host's table after DLLInitPrivate had returned; changing that table "
                "must change nothing, calls go through the plug-in's own copy");
  case TrapKind::SupersededTable:
    fatalBreach(call + " called " + entryName(index) +
                " through the table of an earlier DLLInitPrivate; a later one replaces the whole "
                "copy");
  }
  fatalBreach(call + " called a trap entry");
}

// The signature is void(void) and cdecl, matching TarvexEntry, so its address can be stored in a
// service table as it is.
template <TrapKind Kind, int Index> void TARVEX_CDECL trap() { trapHit(Kind, Index); }

// Expands the index pack so that the array holds trap<Kind, 0> through trap<Kind, HostServiceCount
// - 1> in index order.
template <TrapKind Kind, int... Index>
constexpr std::array<TarvexEntry, HostServiceCount> trapsOf(std::integer_sequence<int, Index...>) {
  return {{&trap<Kind, Index>...}};
}

template <TrapKind Kind>
constexpr std::array<TarvexEntry, HostServiceCount>
    kTraps = trapsOf<Kind>(std::make_integer_sequence<int, HostServiceCount>{});

} // namespace

// at() throws std::out_of_range for an index outside 0 to HostServiceCount - 1; a kind outside the
// enum gets nullptr.
TarvexEntry trapEntry(TrapKind kind, int index) {
  switch (kind) {
  case TrapKind::UnusedEntry:
    return kTraps<TrapKind::UnusedEntry>.at(index);
  case TrapKind::StaleTable:
    return kTraps<TrapKind::StaleTable>.at(index);
  case TrapKind::SupersededTable:
    return kTraps<TrapKind::SupersededTable>.at(index);
  }
  return nullptr;
}

} // namespace tarvex::validate
