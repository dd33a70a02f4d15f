// In the child process that runs one check: the verdict line for endings that cannot unwind. A
// trap entry called prints FAILED with the breach; a fault on a guard page prints FAILED naming
// the memory touched; any other fault, abort, sanitizer report or exit() from the plug-in prints
// CRASHED. Each names the call into the plug-in in progress.
#pragma once

namespace tarvex::validate {

void reportFatalEndingsAs(const char *checkName);

} // namespace tarvex::validate
