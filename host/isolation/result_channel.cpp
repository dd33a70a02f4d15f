/*
 * Encodes and decodes result-channel frames: a 24-byte header (magic, kind, seed flag, two zero
 * spare bytes, text length, call length, seed) followed by the text bytes and then the call bytes.
 * encodeReport writes one frame into caller memory. ReportReader buffers the bytes as they arrive,
 * turns complete frames into Report values, and stops for good at the first bad header.
 */
#include "host/isolation/result_channel.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tarvex::isolation {
namespace {

constexpr uint32_t kMagic = 0x54585231; // "TXR1"
constexpr std::size_t kHeaderSize = 24;

// magic, kind, has seed, two spare bytes, text length, call length, seed
void putHeader(char *into, ReportKind kind, uint32_t textSize, uint32_t callSize,
               const uint64_t *seed) {
  const uint8_t flags[4] = {static_cast<uint8_t>(kind), static_cast<uint8_t>(seed != nullptr), 0,
                            0};
  const uint64_t seedValue = seed != nullptr ? *seed : 0;
  std::memcpy(into, &kMagic, 4);
  std::memcpy(into + 4, flags, 4);
  std::memcpy(into + 8, &textSize, 4);
  std::memcpy(into + 12, &callSize, 4);
  std::memcpy(into + 16, &seedValue, 8);
}

} // namespace

// Texts are cut before the frame is sized. A 5000-byte text with a 10-byte call needs 24 + 4096 +
// 10 = 4130 bytes; when room is smaller, nothing is written and 0 is returned.
std::size_t encodeReport(ReportKind kind, std::string_view text, std::string_view call,
                         const uint64_t *seed, char *into, std::size_t room) {
  const auto textSize = static_cast<uint32_t>(std::min(text.size(), kMostReportText));
  const auto callSize = static_cast<uint32_t>(std::min(call.size(), kMostReportCall));
  const std::size_t size = kHeaderSize + textSize + callSize;
  if (size > room) {
    return 0;
  }
  putHeader(into, kind, textSize, callSize, seed);
  std::copy_n(text.data(), textSize, into + kHeaderSize);
  std::copy_n(call.data(), callSize, into + kHeaderSize + textSize);
  return size;
}

void ReportReader::add(const char *bytes, std::size_t size) {
  if (malformed_) {
    return;
  }
  pending_.append(bytes, size);
  std::size_t at = 0; // the reports taken out, dropped from pending_ once at the end
  // Each header is checked before its body has arrived, so a bad length or kind ends the stream at
  // once instead of waiting for bytes that never come.
  while (pending_.size() - at >= kHeaderSize) {
    const char *header = pending_.data() + at;
    uint32_t magic = 0, textSize = 0, callSize = 0;
    uint8_t flags[4] = {};
    uint64_t seed = 0;
    std::memcpy(&magic, header, 4);
    std::memcpy(flags, header + 4, 4);
    std::memcpy(&textSize, header + 8, 4);
    std::memcpy(&callSize, header + 12, 4);
    std::memcpy(&seed, header + 16, 8);
    if (magic != kMagic || flags[0] < 1 || flags[0] > 4 || textSize > kMostReportText ||
        callSize > kMostReportCall) {
      malformed_ = true;
      pending_.clear();
      return;
    }
    // An incomplete body waits. With 30 bytes pending and a header of text 10 and call 0, the
    // frame needs 34, so the loop stops and the 30 bytes stay for the next add.
    if (pending_.size() - at < kHeaderSize + textSize + callSize) {
      break;
    }
    Report report;
    report.kind = static_cast<ReportKind>(flags[0]);
    report.text.assign(header + kHeaderSize, textSize);
    report.call.assign(header + kHeaderSize + textSize, callSize);
    if (flags[1] != 0) {
      report.seed = seed;
    }
    complete_.push_back(std::move(report));
    at += kHeaderSize + textSize + callSize;
  }
  pending_.erase(0, at);
}

std::vector<Report> ReportReader::take() { return std::exchange(complete_, {}); }

} // namespace tarvex::isolation
