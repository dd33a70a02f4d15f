// The plug-in's own output, as a child captured it, shown to the user: labelled, line by line,
// escaped.
#pragma once

#include "host/isolation/outcome.h"

#include <string>

namespace tarvex::host::cli {

// Empty when the plug-in wrote nothing.
std::string pluginOutputBlock(const isolation::CapturedStream &output,
                              const isolation::CapturedStream &errors);

} // namespace tarvex::host::cli
