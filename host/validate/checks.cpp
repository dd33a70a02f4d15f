/*
 * Holds the fixed registry of checks. Each entry pairs a name used to select it, a one-line
 * statement of what it promises, and its body from check_bodies.h. allChecks builds the list once,
 * and findCheck looks names up in it, so entries keep the order listed here.
 */
#include "host/validate/checks.h"

#include "host/validate/check_bodies.h"

namespace tarvex::validate {

const std::vector<Check> &allChecks() {
  // A function-local static is built on the first call and initialized thread-safely under C++
  // rules, so the returned reference and any pointer that findCheck hands out stay valid for the
  // rest of the program; being const, the list never changes afterwards.
  static const std::vector<Check> checks = {
      {"exports",
       "the five entry points are exported; version 200 at any time; the reference "
       "number is 0, then the last one handed over; DLLKill calls nothing",
       checkExports},
      {"description",
       "DLLInit writes the description record byte for byte: each text with its "
       "NUL, the bytes behind it untouched, the number 100; again the same",
       checkDescription},
      {"callbacks",
       "DLLInit installs six distinct callbacks and leaves every other byte of the "
       "callback record untouched",
       checkCallbacks},
      {"registration",
       "DLLInit registers 'came'/'move' once under the host handle and answers 1 "
       "whatever the registration answers",
       checkRegistration},
      {"table-copy",
       "the service table is copied by value: calls never go through the host's "
       "table after hand-over, nor through a table a later hand-over replaced",
       checkTableCopy},
      {"table-bounds", "DLLInitPrivate reads no byte past the 537th entry of the host's table",
       checkTableBounds},
      {"unused-entries",
       "the plug-in calls none of the 526 entries outside its eleven services, "
       "whatever key, label or creation failure it meets",
       checkUnusedEntries},
      {"lifecycle",
       "create and destroy: other codes ignored, fresh instance fields, slot "
       "cleared on destroy, a failed slot or allocation leaves nothing dangling, no "
       "leak",
       checkLifecycle},
      {"label",
       "the label for lengths -1 to 17, buffers with and without it: always terminated, "
       "never past length, a placement asked for exactly when due",
       checkLabel},
      {"freed-instance", "no write to an instance after it was freed", checkFreedInstance},
      {"placement",
       "fresh placement, placement before first display, placements held back, the "
       "height following the target, empty slots",
       checkPlacement},
      {"keys",
       "the five keys and all others, with no instance and with another camera active; the "
       "swing angle stepped as a float",
       checkKeys},
      {"commands",
       "back, forward, End and both swings with exact double arithmetic and the half "
       "turn 3.1415926",
       checkCommands},
      {"reversal",
       "forward steps from below 100 or not a number reverse later Up keys; the Up "
       "window is strictly more than 500000, modulo 2^32; which keys restore it",
       checkReversal},
      {"status",
       "the status line for ordinary, huge, infinite and not-a-number distances; angles "
       "passed on as floats",
       checkStatus},
      {"status-lifetime", "the status text stays valid and unchanged until the next update",
       checkStatusLifetime},
      {"update-allocation",
       "an update allocates nothing: from the host, or from the heap when the tool is built with "
       "the address sanitizer",
       checkUpdateAllocation},
      {"random-sequences",
       "seeded random call sequences agree call by call with the reference "
       "model",
       checkRandomSequences},
  };
  // The same object is returned on every call, which is what lets findCheck return pointers into
  // it.
  return checks;
}

// A linear scan that compares whole names exactly, so a prefix or a differently cased name finds
// nothing and yields nullptr; the first match wins, and the listed names are all distinct.
const Check *findCheck(std::string_view name) {
  for (const Check &check : allChecks()) {
    if (name == check.name) {
      return &check;
    }
  }
  return nullptr;
}

} // namespace tarvex::validate
