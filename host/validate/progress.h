// Progress of a long validation on standard error, only when it is a terminal and only once the
// run has taken a few seconds; the line is cleared before anything else is printed.
#pragma once

#include <chrono>
#include <cstddef>

namespace tarvex::validate {

class Progress {
public:
  explicit Progress(std::size_t steps);
  void starting(const char *step);
  void clear();

private:
  std::size_t steps_;
  std::size_t started_ = 0;
  int shownWidth_ = 0;
  bool terminal_;
  std::chrono::steady_clock::time_point begun_ = std::chrono::steady_clock::now();
};

} // namespace tarvex::validate
