// Readable views of the stand-in host's call log, for assertions on exact call sequences.
#pragma once

#include "host/stand_in/stand_in_host.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvex::test {

// The names of the services called, in order.
inline std::vector<std::string> serviceNames(const std::vector<host::HostCall> &calls) {
  std::vector<std::string> names;
  for (const host::HostCall &call : calls) {
    names.emplace_back(host::serviceName(call.entry));
  }
  return names;
}

inline std::string describeDoubles(const std::vector<double> &values) {
  std::string text = "{";
  for (double value : values) {
    char item[64];
    std::snprintf(item, sizeof(item), " %.17g (%a)", value, value);
    text += item;
  }
  return text + " }";
}

// Equal bit for bit: 0.0 and -0.0 differ, a NaN equals a NaN of the same bits.
inline ::testing::AssertionResult sameBits(const std::vector<double> &actual,
                                           const std::vector<double> &expected) {
  bool same = actual.size() == expected.size();
  for (std::size_t i = 0; same && i < actual.size(); ++i) {
    same = std::bit_cast<std::uint64_t>(actual[i]) == std::bit_cast<std::uint64_t>(expected[i]);
  }
  if (same) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "\n  actual:   " << describeDoubles(actual)
                                       << "\n  expected: " << describeDoubles(expected);
}

} // namespace tarvex::test
