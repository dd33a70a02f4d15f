// The plug-in under the Windows host's conditions flies the scripted flight exactly as under
// the usual ones, bit for bit: with the stack shifted off 16-byte alignment, and with the x87 unit
// set to any precision.
#include "support/scripted_flight.h"
#include "stack_check.h"

#include <gtest/gtest.h>

#include <float.h>

#include <cstdlib>
#include <vector>

namespace tarvex::test {
namespace {

void expectSameFlight(const FlightRecord &flight, const FlightRecord &reference) {
  EXPECT_EQ(flight.label, reference.label);
  EXPECT_EQ(flight.keyAnswers, reference.keyAnswers);
  EXPECT_EQ(positionBits(flight), positionBits(reference));
  EXPECT_EQ(firstDifferingCall(flight, reference), -1);
}

class ShiftedStackTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(ShiftedStackTest, FliesAsOnAnAlignedStack) {
  FlightRecord aligned;
  {
    ForcedStackShift forced(0);
    aligned = flyScriptedFlight();
  }
  ForcedStackShift forced(GetParam());
  expectSameFlight(flyScriptedFlight(), aligned);
}

INSTANTIATE_TEST_SUITE_P(ByteShifts, ShiftedStackTest, ::testing::Values(4, 8, 12));

// SSE2 arithmetic ignores the x87 precision on real processors; qemu's emulation does not.
// The Wine runner says when it emulates the processor.
bool emulatedProcessor() { return std::getenv("TARVEX_EMULATED_CPU") != nullptr; }

class X87PrecisionTest : public ::testing::TestWithParam<unsigned> {
protected:
  ~X87PrecisionTest() override { _controlfp(initialPrecision_, _MCW_PC); }

  static void setPrecision(unsigned precision) {
    _controlfp(precision, _MCW_PC);
    ASSERT_EQ(_controlfp(0, 0) & _MCW_PC, precision) << "the x87 precision was not set";
  }

  const unsigned initialPrecision_ = _controlfp(0, 0) & _MCW_PC;
};

// Each row is compared with a flight at another precision, whatever the start-up one was.
TEST_P(X87PrecisionTest, FliesAsAtAnotherPrecision) {
  const unsigned precision = GetParam();
  ASSERT_NO_FATAL_FAILURE(setPrecision(precision == _PC_53 ? _PC_64 : _PC_53));
  const FlightRecord reference = flyScriptedFlight();
  ASSERT_NO_FATAL_FAILURE(setPrecision(precision));
  expectSameFlight(flyScriptedFlight(), reference);
}

// Under qemu the 24-bit precision cannot be judged: it rounds SSE2 arithmetic too.
std::vector<unsigned> precisionsToTry() {
  if (emulatedProcessor()) {
    return {_PC_53, _PC_64};
  }
  return {_PC_24, _PC_53, _PC_64};
}

INSTANTIATE_TEST_SUITE_P(Precisions, X87PrecisionTest, ::testing::ValuesIn(precisionsToTry()));

} // namespace
} // namespace tarvex::test
