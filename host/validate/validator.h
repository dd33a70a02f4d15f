// `tarvex-host validate`: the chosen checks, each in a child process of its own on a fresh copy
// of the plug-in, so a crash or a hang ends that check only.
#pragma once

#include "host/validate/checks.h"

#include <string>
#include <vector>

namespace tarvex::validate {

struct ValidateOptions {
  CheckOptions check;
  std::vector<std::string> only; // every check when empty
  // For each check; random-sequences gets it for every 300 sequences of 400 calls.
  int timeoutSeconds = 120;
  bool json = false; // one JSON object per check instead of the verdict lines
};

// Loads the plug-in once in a child process first: when that fails, prints one reason and
// answers 1. Else prints a verdict line for each check and "N passed, N failed" last; answers
// the exit status.
int validatePlugin(const ValidateOptions &options);

// In the child process: runs one check, prints its verdict line and ends the process.
[[noreturn]] void runCheckHere(const std::string &name, const CheckOptions &options);

void listChecks();

} // namespace tarvex::validate
