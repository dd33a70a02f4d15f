// Standard output checked at the end of a command: a failed write or close is an error.
#pragma once

namespace tarvex::host::cli {

// Flushes and closes standard output; answers `code`, or 1 with a message when the output was
// lost (a full disk, a closed pipe).
int standardOutputClosed(int code);

} // namespace tarvex::host::cli
