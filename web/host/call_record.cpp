/*
 * Turns each recorded host call into one line: the service name, then " args" and " result", each
 * followed by the raw 64-bit pattern of every double in sixteen hex digits, and for HostShowText
 * its text in quotes. Lines are joined in call order, each ending in a newline. Because whole bit
 * patterns are printed, a signed zero or a NaN payload shows in the text.
 */
#include "web/host/call_record.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace tarvex::web {
namespace {

void appendBits(std::string &line, const char *label, const std::vector<double> &values) {
  line += label;
  for (const double value : values) {
    uint64_t pattern; // std::bit_cast is missing from Debian's emscripten
    std::memcpy(&pattern, &value, sizeof(pattern));
    char bits[20];
    // A leading space, sixteen digits and the terminator come to 18 characters, so 20 bytes always
    // fit and the pattern is never cut short.
    std::snprintf(bits, sizeof(bits), " %016" PRIx64, pattern);
    line += bits;
  }
}

} // namespace

std::string callRecordText(const std::vector<host::HostCall> &calls) {
  std::string text;
  for (const host::HostCall &call : calls) {
    text += host::serviceName(call.entry);
    appendBits(text, " args", call.args);
    appendBits(text, " result", call.result);
    // Only HostShowText carries text. It is copied between quotes as it stands, with no escaping.
    if (call.entry == HostEntryShowText) {
      text += " text \"" + call.text + "\"";
    }
    text += '\n';
  }
  return text;
}

} // namespace tarvex::web
