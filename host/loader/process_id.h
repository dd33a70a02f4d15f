#pragma once

namespace tarvex::host {

// This process's id, which keeps the temporary files of programs running side by side apart.
int currentProcessId();

} // namespace tarvex::host
