// The call into the plug-in in progress, kept in fixed storage so that reports that cannot unwind
// (a trap entry called, a fault, a crash, the process ended from inside the plug-in) can still
// name it.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarvex::host {

inline constexpr std::size_t kCallDescriptionSize = 512;
inline constexpr char kNoCall[] = "no call into the plug-in";

void noteCallInProgress(std::string_view description);
// The description of the call in progress; safe to read in a signal handler.
const char *callInProgress();
// Keeps the description in `storage` (kCallDescriptionSize bytes) from now on, e.g. memory a
// parent process shares.
void keepCallInProgressIn(char *storage);

// Notes the call for its lifetime, then that none is in progress.
class NotedCall {
public:
  explicit NotedCall(std::string_view description) { noteCallInProgress(description); }
  ~NotedCall() { noteCallInProgress(kNoCall); }
  NotedCall(const NotedCall &) = delete;
  NotedCall &operator=(const NotedCall &) = delete;
};

} // namespace tarvex::host
