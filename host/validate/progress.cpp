/*
 * Writes a one-line step counter to standard error and rewrites it in place with a carriage
 * return. starting() counts every step but shows nothing off a terminal or in the first three
 * seconds; clear() blanks whatever line is shown.
 */
#include "host/validate/progress.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

namespace tarvex::validate {
namespace {

constexpr auto kQuietFor = std::chrono::seconds(3);

} // namespace

Progress::Progress(std::size_t steps) : steps_(steps), terminal_(isatty(2) != 0) {}

void Progress::starting(const char *step) {
  ++started_;
  // A step that starts early or off a terminal is still counted, so a later line shows the true
  // position, for example "(4 of 9)".
  if (!terminal_ || std::chrono::steady_clock::now() - begun_ < kQuietFor) {
    return;
  }
  shownWidth_ = std::fprintf(stderr, "\rchecking %s (%zu of %zu)", step, started_, steps_);
  std::fflush(stderr);
}

void Progress::clear() {
  if (shownWidth_ > 0) {
    // Overwrites the text with as many spaces as fprintf reported writing, then returns to the
    // start of the line.
    std::fprintf(stderr, "\r%*s\r", shownWidth_, "");
    std::fflush(stderr);
    shownWidth_ = 0;
  }
}

} // namespace tarvex::validate
