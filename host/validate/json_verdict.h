// A verdict line as one JSON object for CI systems: the check, its verdict, the first breach
// (null when it passed) and the seed and options that replay it.
#pragma once

#include "host/validate/checks.h"

#include <string>

namespace tarvex::validate {

std::string jsonVerdict(const std::string &check, const std::string &verdictLine,
                        const CheckOptions &options);

} // namespace tarvex::validate
