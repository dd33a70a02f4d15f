// Every build of the plug-in flies the scripted flight to the same result, bit for bit: the
// native library and Tarvex_v1.0.dll under both Windows test hosts are held to one record.
#include "support/scripted_flight.h"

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

// x, y, z of each frame; z is always the target's height plus 10.
constexpr uint64_t kRecordedPositions[] = {
    0x406b900000000000u, 0xc039f6db6db6db6eu, 0x4031000000000000u, 0x406b900000000000u,
    0xc03d0687d6343eb2u, 0x4031000000000000u, 0x406feea083811f6bu, 0x402bdc93b4c7adfcu,
    0x4031000000000000u, 0x40753c2ad00b0b72u, 0x4047bdb9aefb6928u, 0x4031000000000000u,
    0x407a2e76a281ce67u, 0x40540086bf6bec8fu, 0x4031000000000000u, 0x40802814feb6cb20u,
    0x405e140835f3b5a0u, 0x4031000000000000u, 0x4035a9cab8623400u, 0xc056f093756bf560u,
    0x4031000000000000u, 0x403c4a883ac55466u, 0xc0577856d67cb3b3u, 0x4031000000000000u,
    0x4041595b71bd3e20u, 0xc057fe29b62a769eu, 0x4031000000000000u, 0x4044721ca9ae66b8u,
    0xc05882132c3fccb2u, 0x4031000000000000u,
};

TEST(ScriptedFlight, MatchesTheRecordBitForBit) {
  const FlightRecord flight = flyScriptedFlight();
  EXPECT_EQ(flight.label, "Move View");
  EXPECT_THAT(flight.keyAnswers, ::testing::Each(1));
  EXPECT_THAT(positionBits(flight), ::testing::ElementsAreArray(kRecordedPositions));
  EXPECT_THAT(statusTexts(flight),
              ::testing::ElementsAre("Tarvex d :   124", "Tarvex d :   121", "Tarvex d :   199",
                                     "Tarvex d :   316", "Tarvex d :   428", "Tarvex d :   567",
                                     "Tarvex d :   160", "Tarvex d :   155", "Tarvex d :   151",
                                     "Tarvex d :   147"));
  EXPECT_EQ(digestOfCalls(flight), 0xecaca54f8f53211au) << "a host call differs in some bit";
}

} // namespace
} // namespace tarvex::test
