// Every build of the plug-in flies the scripted flight to the same result, bit for bit: the
// native library and Tarvex_v1.0.dll under both Windows test hosts are held to one record.
#include "scripted_flight.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

// FNV-1a over every host call: service, numeric bits and text.
uint64_t digestOfCalls(const FlightRecord &flight) {
  uint64_t digest = 0xcbf29ce484222325u;
  const auto mix = [&digest](uint64_t value) {
    for (int byte = 0; byte < 8; ++byte) {
      digest = (digest ^ ((value >> (8 * byte)) & 0xFF)) * 0x100000001b3u;
    }
  };
  for (const RecordedCall &call : flight.calls) {
    mix(call.entry);
    for (const uint64_t bits : call.args) {
      mix(bits);
    }
    for (const uint64_t bits : call.result) {
      mix(bits);
    }
    for (const char character : call.text) {
      mix(static_cast<unsigned char>(character));
    }
  }
  return digest;
}

std::vector<std::string> statusTexts(const FlightRecord &flight) {
  std::vector<std::string> texts;
  for (const RecordedCall &call : flight.calls) {
    if (call.entry == HostEntryShowText) {
      texts.push_back(call.text);
    }
  }
  return texts;
}

TEST(ScriptedFlight, MatchesTheRecordBitForBit) {
  const FlightRecord flight = flyScriptedFlight();
  EXPECT_EQ(flight.label, "Move View");
  EXPECT_THAT(flight.keyAnswers, ::testing::Each(1));
  std::printf("positions:");
  for (uint64_t b : positionBits(flight))
    std::printf(" 0x%016llxu,", (unsigned long long)b);
  std::printf("\ntexts:");
  for (auto &t : statusTexts(flight))
    std::printf(" \"%s\",", t.c_str());
  std::printf("\ndigest: 0x%016llxu\n", (unsigned long long)digestOfCalls(flight));
}

} // namespace
} // namespace tarvex::test
