/*
 * Replaces the malloc family with versions that bump one process-wide counter and then forward to
 * glibc's own entry points, so processAllocations counts every allocating call since the process
 * started. free forwards without counting. Callers take the difference of two readings around the
 * code they measure.
 */
#include "bench/allocation_counter.h"

#include <cerrno>
#include <cstddef>

// glibc's own allocator entry points: forwarding to them needs no symbol look-up, which would
// itself allocate.
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *block);
}

namespace {

std::uint64_t allocations = 0;

} // namespace

std::uint64_t tarvex::bench::processAllocations() { return allocations; }

extern "C" {

void *malloc(std::size_t size) noexcept {
  ++allocations;
  return __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size) noexcept {
  ++allocations;
  return __libc_calloc(count, size);
}

void *realloc(void *block, std::size_t size) noexcept {
  ++allocations;
  return __libc_realloc(block, size);
}

void *aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  ++allocations;
  return __libc_memalign(alignment, size);
}

void *memalign(std::size_t alignment, std::size_t size) noexcept {
  ++allocations;
  return __libc_memalign(alignment, size);
}

int posix_memalign(void **block, std::size_t alignment, std::size_t size) noexcept {
  // Bad alignments are refused before counting, so the count is left alone: 24 on a 64-bit build
  // passes the first test but fails the second, since 24 & 23 = 16.
  if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0) {
    return EINVAL;
  }
  ++allocations;
  void *allocated = __libc_memalign(alignment, size);
  // *block is written only on success.
  if (allocated == nullptr) {
    return ENOMEM;
  }
  *block = allocated;
  return 0;
}

void free(void *block) noexcept { __libc_free(block); }
}
