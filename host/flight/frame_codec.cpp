/*
 * Turns a FrameRecord into bytes and back: a FixedPart struct copied with memcpy, followed by the
 * status text. Both ends rely on FixedPart's compiled layout, and flag bytes stand in for the
 * record's optionals. Decoding rejects input that is too short, a status over the limit, and any
 * total length that disagrees with statusSize.
 */
#include "host/flight/frame_codec.h"

#include <algorithm>
#include <cstring>

namespace tarvex::host {
namespace {

// frame, key, taken, clock, target, camera, status, angles: fixed fields, then the status text.
struct FixedPart {
  int32_t frame;
  uint32_t key;
  uint8_t hasKey;
  uint8_t taken;
  uint8_t hasStatus;
  uint8_t hasAngles;
  uint32_t clock;
  double target[3];
  double camera[3];
  float angles[2];
  uint32_t statusSize;
};

} // namespace

std::string encodeFrame(const FrameRecord &frame) {
  FixedPart fixed{};
  fixed.frame = frame.frame;
  // An absent key is stored as 0; hasKey tells it apart from a real code 0.
  fixed.key = frame.key.value_or(0);
  fixed.hasKey = frame.key.has_value();
  fixed.taken = frame.taken;
  fixed.clock = frame.clock;
  fixed.target[0] = frame.target.x;
  fixed.target[1] = frame.target.y;
  fixed.target[2] = frame.target.z;
  fixed.camera[0] = frame.camera.x;
  fixed.camera[1] = frame.camera.y;
  fixed.camera[2] = frame.camera.z;
  fixed.hasStatus = frame.status.has_value();
  // A 3000-byte status is cut to its first 2048 bytes.
  const std::string_view status =
      frame.status ? std::string_view(*frame.status).substr(0, kMostEncodedStatus) : "";
  fixed.statusSize = static_cast<uint32_t>(status.size());
  fixed.hasAngles = frame.angles.has_value();
  if (frame.angles) {
    fixed.angles[0] = (*frame.angles)[0];
    fixed.angles[1] = (*frame.angles)[1];
  }
  std::string bytes(sizeof(fixed), '\0');
  std::memcpy(bytes.data(), &fixed, sizeof(fixed));
  bytes.append(status);
  return bytes;
}

std::optional<FrameRecord> decodeFrame(std::string_view bytes) {
  FixedPart fixed{};
  // Checked before memcpy, which would otherwise read past the input.
  if (bytes.size() < sizeof(fixed)) {
    return std::nullopt;
  }
  std::memcpy(&fixed, bytes.data(), sizeof(fixed));
  // The length must be exact, so trailing bytes are rejected too.
  if (fixed.statusSize > kMostEncodedStatus || bytes.size() != sizeof(fixed) + fixed.statusSize) {
    return std::nullopt;
  }
  FrameRecord frame;
  frame.frame = fixed.frame;
  if (fixed.hasKey) {
    frame.key = fixed.key;
  }
  // Any non-zero byte counts as taken.
  frame.taken = fixed.taken != 0;
  frame.clock = fixed.clock;
  frame.target = {fixed.target[0], fixed.target[1], fixed.target[2]};
  frame.camera = {fixed.camera[0], fixed.camera[1], fixed.camera[2]};
  if (fixed.hasStatus) {
    // Set only when the flag is present, so an empty status stays distinct from no status.
    frame.status = std::string(bytes.substr(sizeof(fixed)));
  }
  if (fixed.hasAngles) {
    frame.angles = {fixed.angles[0], fixed.angles[1]};
  }
  return frame;
}

} // namespace tarvex::host
