// The verdict line of one check, read from how its child process ended and what it printed.
#pragma once

#include "host/validate/child_process.h"

#include <string>

namespace tarvex::validate {

// "PASSED name", "FAILED name: ...", "CRASHED name: ..." or "TIMEOUT name: ...".
std::string verdictOf(const std::string &name, const ChildEnding &ending, int timeoutSeconds);

} // namespace tarvex::validate
