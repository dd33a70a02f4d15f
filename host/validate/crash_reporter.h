// In the isolated child that runs one check: reports to the parent, over the result channel, the
// endings that cannot unwind. A trap entry called reports FAILED with the breach; a fault on a
// guard page reports FAILED naming the memory touched; any other fault, abort, sanitizer report
// or exit() from the plug-in reports CRASHED. Each names the call into the plug-in in progress.
#pragma once

namespace tarvex::validate {

void reportFatalEndings();

} // namespace tarvex::validate
