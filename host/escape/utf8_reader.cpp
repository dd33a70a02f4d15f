/*
 * Decodes one UTF-8 character at an offset inside the text and encodes a code point back to UTF-8.
 * Any malformed sequence comes back as an invalid character of length 1.
 */
#include "host/escape/utf8_reader.h"

namespace tarvex::host::escape {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

} // namespace

Utf8Character readUtf8Character(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    return {lead, 1};
  }
  std::size_t length = 0;
  char32_t codePoint = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, codePoint = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, codePoint = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, codePoint = lead & 0x07, smallest = 0x10000;
  } else {
    // Continuation bytes (0x80 to 0xBF) and leads 0xF8 and above cannot start a character.
    return {std::nullopt, 1};
  }
  // A sequence cut off by the end of the text is invalid and is not read past the end.
  if (text.size() - at < length) {
    return {std::nullopt, 1};
  }
  for (std::size_t index = 1; index < length; ++index) {
    const auto byte = static_cast<unsigned char>(text[at + index]);
    if (!isContinuation(byte)) {
      return {std::nullopt, 1};
    }
    codePoint = (codePoint << 6) | (byte & 0x3F);
  }
  // Rejects overlong forms, such as C0 80, which decodes to 0, below the 0x80 a two-byte form
  // needs. Also rejects values above U+10FFFF and UTF-16 surrogates.
  if (codePoint < smallest || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return {std::nullopt, 1};
  }
  return {codePoint, length};
}

// Expects a valid code point, as readUtf8Character and the escape functions supply.
void appendUtf8(std::string &out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += char(codePoint);
  } else if (codePoint < 0x800) {
    out += char(0xC0 | (codePoint >> 6));
    out += char(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += char(0xE0 | (codePoint >> 12));
    out += char(0x80 | ((codePoint >> 6) & 0x3F));
    out += char(0x80 | (codePoint & 0x3F));
  } else {
    out += char(0xF0 | (codePoint >> 18));
    out += char(0x80 | ((codePoint >> 12) & 0x3F));
    out += char(0x80 | ((codePoint >> 6) & 0x3F));
    out += char(0x80 | (codePoint & 0x3F));
  }
}

} // namespace tarvex::host::escape
