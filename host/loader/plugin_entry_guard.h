// Every call the stand-in host makes into the plug-in goes through the address guardEntry hands
// back for the plug-in's function: the function itself in the ordinary host, a checking thunk in
// a test host that watches the calling convention.
#pragma once

namespace tarvex::host {

// Null stays null.
void *guardEntry(void *entry);

template <typename Fn> Fn guarded(Fn entry) {
  return reinterpret_cast<Fn>(guardEntry(reinterpret_cast<void *>(entry)));
}

} // namespace tarvex::host
