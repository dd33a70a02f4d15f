// A breach of the host contract found by a check; the message names the call that broke it.
#pragma once

#include <stdexcept>

namespace tarvex::validate {

class Breach : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace tarvex::validate
