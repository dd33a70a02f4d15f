// main of the Windows test host: a test fails when any of its calls into the plug-in left the
// stack pointer, a callee-saved register or the direction flag changed.
#include "stack_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class StackFaultListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo &) override { tarvex::test::takeStackFaults(); }

  // Runs before the result is printed, so the failure counts for this test.
  void OnTestEnd(const ::testing::TestInfo &) override {
    if (const uint32_t faults = tarvex::test::takeStackFaults(); faults != 0) {
      ADD_FAILURE() << faults << " call(s) into the plug-in broke the calling convention, last "
                    << tarvex::test::lastStackFaultEntry();
    }
  }
};

} // namespace

int main(int argc, char **argv) {
  ::testing::InitGoogleMock(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new StackFaultListener);
  return RUN_ALL_TESTS();
}
