// The stand-in host's call log as text, one line per call, every number as the bits of its
// double: two records are equal exactly when the plug-in made the same calls with the same
// arguments and was given the same answers. Addresses are left out, they differ between builds.
#pragma once

#include "host/stand_in/stand_in_host.h"

#include <string>
#include <vector>

namespace tarvex::web {

std::string callRecordText(const std::vector<host::HostCall> &calls);

} // namespace tarvex::web
