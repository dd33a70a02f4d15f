// guardEntry for the Windows test host: a thunk per plug-in function that pushes the function's
// address and jumps to checkedCall, which copies eight argument words onto a shifted stack, calls,
// and compares. Thunks live in executable memory of their own and are reused per function.
#include "host/loader/plugin_entry_guard.h"
#include "stack_check.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <stdexcept>

extern "C" {
// A shift of zero or more is used for every call.
int32_t tarvexForcedStackShift = -1; // -1: take turns
// The thunk code uses this shift, then stores (shift + 4) & 12, so the calls cycle through 0, 4,
// 8, 12.
int32_t tarvexNextStackShift = 0;
// Raised by the thunk code each time the stack pointer, ebx, esi, edi or the direction flag is
// wrong after a call.
uint32_t tarvexStackFaults = 0;
const void *tarvexLastStackFaultEntry = nullptr;
void tarvexCheckedCall();
}

// Entered from a thunk: [esp] the plug-in function, [esp+4] the caller's return address,
// [esp+8] the caller's arguments.
asm(R"(
        .text
        .globl  _tarvexCheckedCall
_tarvexCheckedCall:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        subl    $4, %esp                 # -16(%ebp): the stack pointer the call must keep
        movl    _tarvexForcedStackShift, %ecx
        testl   %ecx, %ecx
        jns     1f
        movl    _tarvexNextStackShift, %ecx
        leal    4(%ecx), %eax
        andl    $12, %eax
        movl    %eax, _tarvexNextStackShift
1:      movl    %esp, %eax
        andl    $-16, %eax
        subl    $32, %eax                # eight argument words
        subl    %ecx, %eax
        movl    %eax, %esp
        leal    12(%ebp), %esi
        movl    %esp, %edi
        movl    $8, %ecx
        cld
        rep movsl
        movl    %esp, -16(%ebp)
        movl    $0x0B0B0B0B, %ebx
        movl    $0x5E5E5E5E, %esi
        movl    $0xD1D1D1D1, %edi
        call    *4(%ebp)
        cmpl    -16(%ebp), %esp
        jne     2f
        cmpl    $0x0B0B0B0B, %ebx
        jne     2f
        cmpl    $0x5E5E5E5E, %esi
        jne     2f
        cmpl    $0xD1D1D1D1, %edi
        jne     2f
        pushfl
        testl   $0x400, (%esp)           # direction flag
        popl    %ecx
        jnz     2f
3:      cld
        leal    -12(%ebp), %esp
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        addl    $4, %esp                 # the function's address
        ret
2:      incl    _tarvexStackFaults
        movl    4(%ebp), %ecx
        movl    %ecx, _tarvexLastStackFaultEntry
        jmp     3b
)");

namespace tarvex::host {
namespace {

// A thunk is 10 bytes, a 5-byte push and a 5-byte jmp, padded to 16.
constexpr std::size_t kThunkSize = 16;
// Holds 4096 thunks; when the block is full, a fresh one is allocated.
constexpr std::size_t kThunkBlockSize = 64 * 1024;

class ThunkPool {
public:
  // Looks up the entry first, so each function gets a single thunk and repeat guards return the
  // same address.
  void *thunkFor(void *entry) {
    auto found = thunks_.find(entry);
    if (found != thunks_.end()) {
      return found->second;
    }
    // Both pointers start null, so the first call allocates a block.
    if (next_ == end_) {
      next_ = static_cast<unsigned char *>(
          VirtualAlloc(nullptr, kThunkBlockSize, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
      if (next_ == nullptr) {
        throw std::runtime_error("no executable memory for thunks");
      }
      end_ = next_ + kThunkBlockSize;
    }
    unsigned char *thunk = next_;
    next_ += kThunkSize;
    // push imm32; jmp rel32
    const auto address = reinterpret_cast<uint32_t>(entry);
    // rel32 counts from the end of the jmp, which is 10 bytes into the thunk.
    const auto jump =
        reinterpret_cast<uint32_t>(&tarvexCheckedCall) - reinterpret_cast<uint32_t>(thunk + 10);
    thunk[0] = 0x68;
    std::memcpy(thunk + 1, &address, 4);
    thunk[5] = 0xE9;
    std::memcpy(thunk + 6, &jump, 4);
    // Written code is flushed so the processor runs the new bytes.
    FlushInstructionCache(GetCurrentProcess(), thunk, kThunkSize);
    thunks_.emplace(entry, thunk);
    return thunk;
  }

private:
  std::map<void *, void *> thunks_;
  unsigned char *next_ = nullptr;
  unsigned char *end_ = nullptr;
};

} // namespace

void *guardEntry(void *entry) {
  static ThunkPool pool;
  // A null entry stays null, so an absent function is not given a thunk.
  return entry == nullptr ? nullptr : pool.thunkFor(entry);
}

} // namespace tarvex::host

namespace tarvex::test {

// Reads and clears the count, so each caller sees only the faults since the last read.
uint32_t takeStackFaults() {
  const uint32_t faults = tarvexStackFaults;
  tarvexStackFaults = 0;
  return faults;
}

const void *lastStackFaultEntry() { return tarvexLastStackFaultEntry; }

ForcedStackShift::ForcedStackShift(int32_t bytes) { tarvexForcedStackShift = bytes; }

// Returns to taking turns, not to any shift forced earlier.
ForcedStackShift::~ForcedStackShift() { tarvexForcedStackShift = -1; }

} // namespace tarvex::test
