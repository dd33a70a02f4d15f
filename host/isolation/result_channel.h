// The result channel of an isolated child: framed, typed messages written by the child on a
// descriptor opened for nothing else and read by the parent. A message is one write of a
// fixed header and two texts, so that a fault handler can send one without allocating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex::isolation {

enum class ReportKind : uint8_t {
  Finished = 1, // text: the operation's result
  Failed = 2,   // text: the breach; call: the call that broke the contract
  Crashed = 3,  // text: what ended the process; call: the call in progress
  Record = 4,   // text: one record of the operation's stream (e.g. a frame)
};

struct Report {
  ReportKind kind = ReportKind::Finished;
  std::string text;
  std::string call;
  std::optional<uint64_t> seed;
};

inline constexpr std::size_t kMostReportText = 4096;
inline constexpr std::size_t kMostReportCall = 512;

// Encodes a report for writing; texts longer than the limits above are cut. No allocation
// when `into` has room: usable from a fault handler with a static buffer.
std::size_t encodeReport(ReportKind kind, std::string_view text, std::string_view call,
                         const uint64_t *seed, char *into, std::size_t room);
inline constexpr std::size_t kMostEncodedReport = 24 + kMostReportText + kMostReportCall;

// Collects bytes as they come and splits them into reports; a malformed frame ends the stream.
class ReportReader {
public:
  void add(const char *bytes, std::size_t size);
  // Reports complete so far, taken out.
  std::vector<Report> take();
  bool malformed() const { return malformed_; }

private:
  std::string pending_;
  std::vector<Report> complete_;
  bool malformed_ = false;
};

} // namespace tarvex::isolation
