// The fuzzer's input read as values: bytes, 32-bit words and doubles that favour the values that
// matter (not a number, infinities, huge, the near limit) but can be any bit pattern. Past the end
// every read answers zero.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tarvex::fuzz {

class FuzzInput {
public:
  FuzzInput(const uint8_t *data, std::size_t size) : data_(data), size_(size) {}

  bool exhausted() const { return at_ >= size_; }

  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

  uint32_t word() {
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      value |= static_cast<uint32_t>(byte()) << shift;
    }
    return value;
  }

  double number() {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const uint8_t choice = byte();
    switch (choice % 16) {
    case 0:
      return std::numeric_limits<double>::quiet_NaN();
    case 1:
      return -std::numeric_limits<double>::quiet_NaN();
    case 2:
      return kInfinity;
    case 3:
      return -kInfinity;
    case 4:
      return 1e300;
    case 5:
      return -1e300;
    case 6:
      return 100.0;
    case 7:
      return 99.5;
    case 8:
      return 2147483648.0;
    case 9: {
      uint64_t bits = static_cast<uint64_t>(word()) | static_cast<uint64_t>(word()) << 32;
      return std::bit_cast<double>(bits);
    }
    default: // small values, in steps of a quarter
      return static_cast<int8_t>(byte()) / 4.0;
    }
  }

private:
  const uint8_t *data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

} // namespace tarvex::fuzz
