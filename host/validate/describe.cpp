/*
 * Formats values for breach messages by printing them into fixed buffers, falling back to numbers
 * or hex escapes when a value has no printable form.
 */
#include "host/validate/describe.h"

#include <cstdio>

namespace tarvex::validate {

std::string pointerText(const void *address) {
  char text[32];
  std::snprintf(text, sizeof(text), "%p", address);
  return text;
}

std::string codeText(uint32_t code) {
  std::string text = "'";
  // Reads the most significant byte first, so 0x63616D65 gives 'came'. Any byte outside
  // 0x20..0x7E, such as those in 0x00000001, makes the whole code print in hex. Where char is
  // signed, bytes from 0x80 up become negative and take the hex path too.
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char letter = static_cast<char>((code >> shift) & 0xFF);
    if (letter < 0x20 || letter > 0x7E) {
      char hex[16];
      std::snprintf(hex, sizeof(hex), "0x%08X", static_cast<unsigned>(code));
      return hex;
    }
    text += letter;
  }
  return text + "'";
}

std::string keyText(uint32_t code) {
  const char *name = nullptr;
  switch (code) {
  case KeyUp:
    name = "Up";
    break;
  case KeyLeft:
    name = "Left";
    break;
  case KeyRight:
    name = "Right";
    break;
  case KeyEnd:
    name = "End";
    break;
  case KeyDown:
    name = "Down";
    break;
  // Codes other than the five named keys print as the bare number.
  default:
    return std::to_string(code);
  }
  return std::to_string(code) + " " + name;
}

std::string initPrivateText(int32_t reference) {
  return "DLLInitPrivate(table, " + std::to_string(reference) + ")";
}

std::string vecText(const Vec3 &value) {
  char text[96];
  std::snprintf(text, sizeof(text), "(%g, %g, %g)", value.x, value.y, value.z);
  return text;
}

std::string bytesText(std::string_view bytes) {
  // At most 40 bytes are shown, and a trailing ... marks a cut. Zero prints as \0, while quotes,
  // backslashes and non-printable bytes print as \xNN, so the quoted text cannot be misread.
  constexpr std::size_t kShown = 40;
  std::string text = "\"";
  for (std::size_t at = 0; at < bytes.size() && at < kShown; ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == 0) {
      text += "\\0";
    } else if (byte < 0x20 || byte > 0x7E || byte == '"' || byte == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof(hex), "\\x%02X", byte);
      text += hex;
    } else {
      text += static_cast<char>(byte);
    }
  }
  return text + (bytes.size() > kShown ? "\"..." : "\"");
}

} // namespace tarvex::validate
