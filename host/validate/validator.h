// `tarvex-host validate`: the chosen checks, each in an isolated child of its own on a fresh copy
// of the plug-in, so a crash or a hang ends that check only and no check can outlive its turn.
#pragma once

#include "host/isolation/isolated_run.h"
#include "host/validate/check_verdict.h"
#include "host/validate/checks.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvex::validate {

struct ValidateOptions {
  CheckOptions check;
  std::vector<std::string> only; // every check when empty
  // For each check; random-sequences gets it for every 300 sequences of 400 calls.
  int timeoutSeconds = 120;
  bool unsandboxed = false; // run the checks without bubblewrap
};

class Validation {
public:
  // Chooses the checks (std::invalid_argument for an unknown name), reads the plug-in
  // (isolation::PluginUnreadable) and the sandbox (isolation::SandboxRefused).
  explicit Validation(const ValidateOptions &options);

  // Why the checks are not sandboxed; empty when they are.
  const std::string &unsandboxedBecause() const { return isolation_.sandbox().unsandboxedBecause; }

  // The plug-in loaded once in a child: none when it loads with its five entry points, else
  // the verdict of that step.
  std::optional<CheckVerdict> loadFailure();

  // Runs the chosen checks in turn, each verdict handed on as soon as it is known.
  void runChecks(const std::function<void(const CheckVerdict &)> &verdictOut);

private:
  CheckVerdict verdictFor(const Check &check);

  ValidateOptions options_;
  std::vector<const Check *> checks_;
  isolation::Isolation isolation_;
};

// In the isolated child: runs one check, reports its ending to the parent and ends the process.
[[noreturn]] void runCheckHere(const std::string &name, const CheckOptions &options);

} // namespace tarvex::validate
