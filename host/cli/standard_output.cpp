/*
 * Flushes the C++ and C streams and closes standard output, so a write error held in a buffer is
 * caught. errno is zeroed first, so a stale value is never reported.
 */
#include "host/cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace tarvex::host::cli {

int standardOutputClosed(int code) {
  std::cout.flush();
  errno = 0;
  bool lost = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  int reason = errno;
  if (std::fclose(stdout) != 0) {
    lost = true;
    reason = reason != 0 ? reason : errno;
  }
  if (!lost) {
    return code;
  }
  std::fprintf(stderr, "tarvex-host: cannot write standard output%s%s\n", reason != 0 ? ": " : "",
               reason != 0 ? std::strerror(reason) : "");
  return code != 0 ? code : 1;
}

} // namespace tarvex::host::cli
