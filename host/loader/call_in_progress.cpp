/*
 * Keeps the current call's description in a fixed NUL-terminated buffer, a static one at first, so
 * callInProgress can hand it out without allocating.
 */
#include "host/loader/call_in_progress.h"

#include <algorithm>
#include <cstring>

namespace tarvex::host {
namespace {

char ownStorage[kCallDescriptionSize] = "no call into the plug-in";
char *description = ownStorage;

} // namespace

void noteCallInProgress(std::string_view text) {
  const std::size_t kept = std::min(text.size(), kCallDescriptionSize - 1);
  std::copy_n(text.data(), kept, description);
  description[kept] = '\0';
}

const char *callInProgress() { return description; }

// The text is copied first, so the description survives the switch of storage.
void keepCallInProgressIn(char *storage) {
  std::memcpy(storage, description, kCallDescriptionSize);
  description = storage;
}

} // namespace tarvex::host
