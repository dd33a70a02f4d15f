/*
 * Turns the plug-in's captured standard output and standard error into one indented, escaped text
 * block for the user. streamBlock builds each stream's part and pluginOutputBlock joins them,
 * output first. A stream that kept nothing adds nothing.
 */
#include "host/cli/plugin_output.h"

#include "host/escape/escape.h"

namespace tarvex::host::cli {
namespace {

std::string streamBlock(const char *label, const isolation::CapturedStream &stream) {
  if (stream.kept.empty()) {
    return {};
  }
  // The total counts dropped bytes too: 100 kept and 20 dropped reads "120 bytes, the first 100
  // shown". A trailing newline adds no empty line, because start then reaches the end.
  const std::string total = std::to_string(stream.kept.size() + stream.dropped);
  std::string block =
      std::string("  the plug-in's ") + label + " (" + total + " bytes" +
      (stream.dropped > 0 ? ", the first " + std::to_string(stream.kept.size()) + " shown"
                          : std::string()) +
      ", escaped):\n";
  const std::string_view kept = stream.kept;
  for (std::size_t start = 0; start < kept.size();) {
    std::size_t end = kept.find('\n', start);
    end = end == std::string_view::npos ? kept.size() : end;
    block += "  | " + escape::terminalText(kept.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return block;
}

} // namespace

std::string pluginOutputBlock(const isolation::CapturedStream &output,
                              const isolation::CapturedStream &errors) {
  return streamBlock("standard output", output) + streamBlock("standard error", errors);
}

} // namespace tarvex::host::cli
