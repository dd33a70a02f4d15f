/*
 * Holds one process-wide handler that fatalBreach calls with the message; the default prints it to
 * stderr and aborts.
 */
#include "host/validate/fatal_breach.h"

#include <cstdio>
#include <cstdlib>

namespace tarvex::validate {
namespace {

void printAndAbort(const char *message) {
  std::fprintf(stderr, "%s\n", message);
  std::abort();
}

FatalBreachHandler handler = printAndAbort;

} // namespace

void setFatalBreachHandler(FatalBreachHandler chosen) { handler = chosen; }

void fatalBreach(const std::string &message) {
  handler(message.c_str());
  // Aborting here keeps fatalBreach from returning even if a handler does.
  std::abort();
}

} // namespace tarvex::validate
