// The random numbers of a sequence: splitmix64, so a seed gives the same calls on every platform
// and standard library.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace tarvex::validate {

class SequenceRandom {
public:
  explicit SequenceRandom(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t mixed = (state_ += 0x9E3779B97F4A7C15ull);
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
    return mixed ^ (mixed >> 31);
  }
  uint32_t below(uint32_t count) { return static_cast<uint32_t>(next() % count); }
  bool percent(uint32_t chance) { return below(100) < chance; }
  double between(double low, double high) {
    return low + (high - low) * static_cast<double>(next() >> 11) * 0x1.0p-53;
  }
  template <typename T> T oneOf(std::initializer_list<T> choices) {
    return choices.begin()[below(static_cast<uint32_t>(choices.size()))];
  }

private:
  uint64_t state_;
};

} // namespace tarvex::validate
