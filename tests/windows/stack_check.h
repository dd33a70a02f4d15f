// The Windows test host calls the plug-in only through checking thunks. Each call runs on a stack
// shifted away from 16-byte alignment by 0, 4, 8 or 12 bytes, in turn or as forced; afterwards
// the stack pointer and the callee-saved registers must be as they were and the direction flag
// clear, or a stack fault is counted.
#pragma once

#include <cstdint>

namespace tarvex::test {

// Stack faults counted since the last call; clears the count.
uint32_t takeStackFaults();
// The plug-in function of the last fault.
const void *lastStackFaultEntry();

// While alive, every call into the plug-in runs on a stack shifted by `bytes` (0, 4, 8 or 12).
class ForcedStackShift {
public:
  explicit ForcedStackShift(int32_t bytes);
  ~ForcedStackShift();
  ForcedStackShift(const ForcedStackShift &) = delete;
  ForcedStackShift &operator=(const ForcedStackShift &) = delete;
};

} // namespace tarvex::test
