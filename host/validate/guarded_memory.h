// Memory that ends against an inaccessible guard page, so the first byte touched past its end
// faults at once instead of going unnoticed.
#pragma once

#include <cstddef>

namespace tarvex::validate {

class GuardedRegion {
public:
  // At least `bytes` usable bytes; `name` says what the memory holds, for fault reports.
  GuardedRegion(std::size_t bytes, const char *name);
  ~GuardedRegion();
  GuardedRegion(const GuardedRegion &) = delete;
  GuardedRegion &operator=(const GuardedRegion &) = delete;

  std::byte *begin() const { return usable_; }
  // The first byte of the guard page.
  std::byte *end() const { return usable_ + usableBytes_; }
  // The last `bytes` usable bytes, ending at the guard page.
  std::byte *tail(std::size_t bytes) const { return end() - bytes; }

private:
  std::byte *usable_;
  std::size_t usableBytes_;
  std::size_t guardBytes_;
};

// What the region whose guard page holds `address` is named, or nullptr. Safe in a fault handler.
const char *guardedRegionAt(const void *address);

} // namespace tarvex::validate
