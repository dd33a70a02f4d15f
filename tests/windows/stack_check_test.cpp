// The checking thunks themselves: they shift the stack as promised and count each breach of the
// calling convention they exist for.
#include "host/loader/plugin_entry_guard.h"
#include "stack_check.h"

#include <gtest/gtest.h>

#include <set>

extern "C" {
int32_t callerStackResidue(void); // the caller's stack pointer modulo 16
int32_t popsItsArgument(int32_t); // stdcall style
int32_t clobbersEbx(int32_t);
int32_t clobbersEsi(int32_t);
int32_t clobbersEdi(int32_t);
int32_t leavesDirectionFlagSet(int32_t);
int32_t addsItsArguments(int32_t, int32_t, int32_t, int32_t);
}

// Each routine keeps or breaks one rule of the cdecl convention. The leading underscore is the
// 32-bit Windows C symbol name. At entry, 4(%esp) is the caller's stack pointer before the call
// pushed its return address.
asm(R"(
        .text
_callerStackResidue:
        leal    4(%esp), %eax
        andl    $15, %eax
        ret
_popsItsArgument:
        movl    4(%esp), %eax
        ret     $4
_clobbersEbx:
        xorl    %ebx, %ebx
        ret
_clobbersEsi:
        xorl    %esi, %esi
        ret
_clobbersEdi:
        xorl    %edi, %edi
        ret
_leavesDirectionFlagSet:
        std
        ret
_addsItsArguments:
        movl    4(%esp), %eax
        addl    8(%esp), %eax
        addl    12(%esp), %eax
        addl    16(%esp), %eax
        ret
)");

namespace tarvex::test {
namespace {

using host::guarded;

TEST(StackCheck, PassesArgumentsAndResultOfAFunctionThatKeepsTheConvention) {
  // 1 + 20 + 300 + 4000 = 4321, so all four argument words reach the callee in order.
  EXPECT_EQ(guarded(&addsItsArguments)(1, 20, 300, 4000), 4321);
  EXPECT_EQ(takeStackFaults(), 0u);
}

TEST(StackCheck, CountsEachBreachOfTheCallingConvention) {
  struct Breach {
    const char *name;
    int32_t (*function)(int32_t);
  };
  const Breach breaches[] = {{"callee pops its argument", &popsItsArgument},
                             {"ebx not restored", &clobbersEbx},
                             {"esi not restored", &clobbersEsi},
                             {"edi not restored", &clobbersEdi},
                             {"direction flag left set", &leavesDirectionFlagSet}};
  for (const Breach &breach : breaches) {
    // takeStackFaults clears the count, so each breach is counted on its own.
    guarded(breach.function)(7);
    EXPECT_EQ(takeStackFaults(), 1u) << breach.name;
    EXPECT_EQ(lastStackFaultEntry(), reinterpret_cast<const void *>(breach.function))
        << breach.name;
  }
}

TEST(StackCheck, ShiftsTheStackAsForced) {
  for (const int32_t shift : {0, 4, 8, 12}) {
    ForcedStackShift forced(shift);
    // The thunk aligns the stack down to 16 and then subtracts 32 plus the shift. Shift 4 leaves
    // the caller's pointer at residue 12, and shift 0 leaves it at 0.
    EXPECT_EQ(guarded(&callerStackResidue)(), (16 - shift) % 16) << "shift " << shift;
  }
}

// Unforced, each call takes the next shift in the cycle 0, 4, 8, 12, so any four calls in a row
// cover all four.
TEST(StackCheck, TakesTurnsThroughEveryShift) {
  std::set<int32_t> residues;
  for (int call = 0; call < 4; ++call) {
    residues.insert(guarded(&callerStackResidue)());
  }
  EXPECT_EQ(residues, (std::set<int32_t>{0, 4, 8, 12}));
}

} // namespace
} // namespace tarvex::test
