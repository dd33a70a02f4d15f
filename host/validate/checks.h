// The named checks of `tarvex-host validate`. Each runs against a fresh copy of the plug-in and
// throws a Breach at the first breach of the host contract it finds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex::validate {

struct CheckOptions {
  std::filesystem::path plugin;
  uint64_t seed = 1;   // of the first random sequence
  int sequences = 300; // random sequences
  int length = 400;    // calls in each
};

struct Check {
  const char *name;
  const char *promise; // what passing it promises a host
  // Figures worth printing with PASSED, or nothing.
  std::string (*run)(const CheckOptions &options);
};

const std::vector<Check> &allChecks();
const Check *findCheck(std::string_view name);

} // namespace tarvex::validate
