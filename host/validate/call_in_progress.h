// The call into the plug-in in progress, kept in fixed storage so that reports that cannot unwind
// (a trap entry called, a fault, a crash) can still name it.
#pragma once

#include <string_view>

namespace tarvex::validate {

void noteCallInProgress(std::string_view description);
// The description of the call in progress; safe to read in a signal handler.
const char *callInProgress();

} // namespace tarvex::validate
