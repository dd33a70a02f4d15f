// A check's verdict as the user reads it: one text line, or one JSON object.
#pragma once

#include "host/validate/check_verdict.h"
#include "host/validate/checks.h"

#include <string>

namespace tarvex::host::cli {

// "PASSED name (figures)", "WARNING name: ...", "FAILED name: ...", "CRASHED name: ...",
// "TIMEOUT name: no verdict within N s" or "SKIPPED name"; the plug-in's words escaped.
std::string verdictLine(const validate::CheckVerdict &verdict);

// Whether the plug-in's output is shown under this verdict.
bool showsPluginOutput(const validate::CheckVerdict &verdict, bool verbose);

// One JSON object: check, verdict, breach, figures, call, seed, replay, and plugin_output when
// `withOutput`.
std::string verdictJson(const validate::CheckVerdict &verdict,
                        const validate::CheckOptions &options, bool withOutput);

// {"error": message} for a plug-in that cannot be validated at all.
std::string errorJson(const std::string &message);

} // namespace tarvex::host::cli
