/*
 * Copies each noted call description into one fixed 512-byte static buffer, cut to 511 characters
 * and NUL-terminated, so reading it needs no allocation.
 */
#include "host/validate/call_in_progress.h"

#include <algorithm>

namespace tarvex::validate {
namespace {

char description[512] = "no call into the plug-in";

} // namespace

void noteCallInProgress(std::string_view text) {
  const std::size_t kept = std::min(text.size(), sizeof(description) - 1);
  std::copy_n(text.data(), kept, description);
  description[kept] = '\0';
}

const char *callInProgress() { return description; }

} // namespace tarvex::validate
