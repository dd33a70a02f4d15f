/*
 * Gives page-aligned memory followed by one no-access page, and records each guard page in a fixed
 * table of 32 slots so a fault handler can map a faulting address to a region name. The
 * constructor claims a free slot, the destructor frees the slot whose start matches its guard
 * page, and guardedRegionAt only scans the table.
 */
#include "host/validate/guarded_memory.h"

#include <array>
#include <cstdint>
#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tarvex::validate {
namespace {

struct GuardPage {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
  const char *name = nullptr;
};

std::uintptr_t addressOf(const void *pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

// Read by the fault handlers, so a fixed array and no allocation.
std::array<GuardPage, 32> guardPages;

std::size_t pageSize() {
#ifdef _WIN32
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

std::byte *mapReadWrite(std::size_t bytes) {
#ifdef _WIN32
  void *memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
  void *memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    memory = nullptr;
  }
#endif
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  return static_cast<std::byte *>(memory);
}

void forbidAccess(std::byte *page, std::size_t bytes) {
#ifdef _WIN32
  DWORD previous;
  const bool done = VirtualProtect(page, bytes, PAGE_NOACCESS, &previous) != 0;
#else
  const bool done = mprotect(page, bytes, PROT_NONE) == 0;
#endif
  if (!done) {
    throw std::bad_alloc();
  }
}

void unmap(std::byte *memory, std::size_t bytes) {
#ifdef _WIN32
  (void)bytes;
  // MEM_RELEASE requires a size of 0 and frees the whole reservation, so `bytes` is unused here.
  VirtualFree(memory, 0, MEM_RELEASE);
#else
  munmap(memory, bytes);
#endif
}

} // namespace

GuardedRegion::GuardedRegion(std::size_t bytes, const char *name) : guardBytes_(pageSize()) {
  // Rounds up to whole pages. With 4096-byte pages, 5000 bytes gives 8192 usable bytes and 12288
  // mapped; 0 bytes gives no usable bytes and only the guard page.
  usableBytes_ = (bytes + guardBytes_ - 1) / guardBytes_ * guardBytes_;
  usable_ = mapReadWrite(usableBytes_ + guardBytes_);
  forbidAccess(end(), guardBytes_);
  // A slot is free when its name is null; if all 32 are taken, the mapping is undone and bad_alloc
  // is thrown.
  for (GuardPage &page : guardPages) {
    if (page.name == nullptr) {
      page = {addressOf(end()), addressOf(end()) + guardBytes_, name};
      return;
    }
  }
  unmap(usable_, usableBytes_ + guardBytes_);
  throw std::bad_alloc();
}

GuardedRegion::~GuardedRegion() {
  for (GuardPage &page : guardPages) {
    // The guard page's start identifies the region, since live regions never share a page.
    if (page.begin == addressOf(end())) {
      page = {};
    }
  }
  unmap(usable_, usableBytes_ + guardBytes_);
}

const char *guardedRegionAt(const void *address) {
  const std::uintptr_t byte = addressOf(address);
  for (const GuardPage &page : guardPages) {
    if (page.name != nullptr && byte >= page.begin && byte < page.end) {
      return page.name;
    }
  }
  return nullptr;
}

} // namespace tarvex::validate
