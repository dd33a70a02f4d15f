// A breach of the host contract found by a check; the message names the call that broke it.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace tarvex::validate {

class Breach : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A breach in a seeded random sequence, which that seed replays.
class SequenceBreach : public Breach {
public:
  SequenceBreach(const std::string &message, uint64_t sequenceSeed)
      : Breach(message), seed(sequenceSeed) {}
  uint64_t seed;
};

} // namespace tarvex::validate
