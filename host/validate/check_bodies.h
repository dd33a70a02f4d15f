// The bodies of the named checks, listed with their promises in checks.cpp.
#pragma once

#include "host/validate/checks.h"

namespace tarvex::validate {

// Each body receives the run's options and returns the figures to show when it passes, or text
// starting with kWarningMark when something could not be checked; what each one promises is the
// description beside it in allChecks.
std::string checkExports(const CheckOptions &options);
std::string checkDescription(const CheckOptions &options);
std::string checkCallbacks(const CheckOptions &options);
std::string checkRegistration(const CheckOptions &options);
// Declared in the same order that allChecks lists them, from exports through random-sequences.
std::string checkTableCopy(const CheckOptions &options);
std::string checkTableBounds(const CheckOptions &options);
std::string checkUnusedEntries(const CheckOptions &options);
std::string checkLifecycle(const CheckOptions &options);
std::string checkLabel(const CheckOptions &options);
std::string checkFreedInstance(const CheckOptions &options);
std::string checkPlacement(const CheckOptions &options);
std::string checkKeys(const CheckOptions &options);
std::string checkCommands(const CheckOptions &options);
std::string checkReversal(const CheckOptions &options);
std::string checkStatus(const CheckOptions &options);
std::string checkStatusLifetime(const CheckOptions &options);
std::string checkUpdateAllocation(const CheckOptions &options);
std::string checkRandomSequences(const CheckOptions &options);

} // namespace tarvex::validate
