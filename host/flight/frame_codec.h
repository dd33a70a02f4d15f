// A frame record as bytes, so that the child that flies the plug-in can hand each frame to the
// parent, which prints and writes it. Decoding checks every length: the bytes come from the
// plug-in's process.
#pragma once

#include "host/flight/flight.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvex::host {

// Status texts longer than this are cut in the encoding.
inline constexpr std::size_t kMostEncodedStatus = 2048;

std::string encodeFrame(const FrameRecord &frame);
// None when the bytes are no frame.
std::optional<FrameRecord> decodeFrame(std::string_view bytes);

} // namespace tarvex::host
