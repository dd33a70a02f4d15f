/*
 * Carries the child's reports to the parent over the channel, which is descriptor 3 on POSIX and,
 * on Windows, a handle whose number arrives in an environment variable. becomeIsolatedChild must
 * run before anything is sent. On POSIX it maps the shared call page, closes the page's descriptor
 * and marks the channel close-on-exec, so programs the child starts do not inherit it. Records
 * wait in a fixed batch buffer and are written only when the next one might not fit, at
 * flushRecords, or before any other report. reportToParent encodes into a static buffer rather
 * than one on the stack.
 */
#include "host/isolation/child_side.h"

#include "host/loader/call_in_progress.h"

#include <cstdlib>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tarvex::isolation {
namespace {

char encoded[kMostEncodedReport];
char batch[1 << 16];
std::size_t batched = 0;

#ifdef _WIN32
HANDLE channel = INVALID_HANDLE_VALUE;

void writeAll(const char *bytes, std::size_t size) {
  DWORD written = 0;
  WriteFile(channel, bytes, static_cast<DWORD>(size), &written, nullptr);
}
#else
// Loops because write may take fewer bytes than asked. On an error or a zero-byte write it stops,
// and the rest of the bytes are not sent.
void writeAll(const char *bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(kChannelDescriptor, bytes, size);
    if (written <= 0) {
      return;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}
#endif

} // namespace

void becomeIsolatedChild() {
#ifdef _WIN32
  const char *handle = std::getenv("TARVEX_RESULT_CHANNEL");
  if (handle == nullptr) {
    throw std::runtime_error("started without a result channel");
  }
  channel = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(handle, nullptr, 10)));
#else
  if (fcntl(kChannelDescriptor, F_GETFD) == -1 || fcntl(kCallPageDescriptor, F_GETFD) == -1) {
    throw std::runtime_error("started without a result channel");
  }
  void *page = mmap(nullptr, host::kCallDescriptionSize, PROT_READ | PROT_WRITE, MAP_SHARED,
                    kCallPageDescriptor, 0);
  if (page == MAP_FAILED) {
    throw std::runtime_error("cannot map the call page");
  }
  close(kCallPageDescriptor);
  // Descriptor 3 was handed over open across exec; from here on, any program this child runs does
  // not get it.
  fcntl(kChannelDescriptor, F_SETFD, FD_CLOEXEC);
  host::keepCallInProgressIn(static_cast<char *>(page));
#endif
}

void flushRecords() {
  writeAll(batch, batched);
  batched = 0;
}

void recordToParent(std::string_view record) {
  // Flushes whenever the room left is less than the largest encoded report, so the encode below
  // never runs short of space.
  if (batched + kMostEncodedReport > sizeof(batch)) {
    flushRecords();
  }
  batched += encodeReport(ReportKind::Record, record, {}, nullptr, batch + batched,
                          sizeof(batch) - batched);
}

void reportToParent(ReportKind kind, std::string_view text, std::string_view call,
                    const uint64_t *seed) {
  // Records queued earlier go first, so the parent reads them before this report.
  flushRecords();
  writeAll(encoded, encodeReport(kind, text, call, seed, encoded, sizeof(encoded)));
}

} // namespace tarvex::isolation
