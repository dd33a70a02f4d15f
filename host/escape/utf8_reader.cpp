#include "host/escape/utf8_reader.h"

namespace tarvex::host::escape {
namespace {

struct Lead {
  std::size_t length;
  char32_t bits;
  // The range the second byte must lie in: it rules out overlong forms, surrogates and code
  // points past U+10FFFF.
  unsigned secondLow, secondHigh;
};

std::optional<Lead> leadOf(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    return Lead{2, char32_t(byte & 0x1F), 0x80, 0xBF};
  }
  if (byte >= 0xE0 && byte <= 0xEF) {
    return Lead{3, char32_t(byte & 0x0F), byte == 0xE0 ? 0xA0u : 0x80u,
                byte == 0xED ? 0x9Fu : 0xBFu};
  }
  if (byte >= 0xF0 && byte <= 0xF4) {
    return Lead{4, char32_t(byte & 0x07), byte == 0xF0 ? 0x90u : 0x80u,
                byte == 0xF4 ? 0x8Fu : 0xBFu};
  }
  return std::nullopt;
}

} // namespace

Utf8Character readUtf8Character(std::string_view text, std::size_t at) {
  const auto first = static_cast<unsigned char>(text[at]);
  if (first < 0x80) {
    return {first, 1};
  }
  const std::optional<Lead> lead = leadOf(first);
  if (!lead) {
    return {std::nullopt, 1};
  }
  char32_t codePoint = lead->bits;
  for (std::size_t index = 1; index < lead->length; ++index) {
    if (at + index >= text.size()) {
      return {std::nullopt, index};
    }
    const auto byte = static_cast<unsigned char>(text[at + index]);
    const unsigned low = index == 1 ? lead->secondLow : 0x80;
    const unsigned high = index == 1 ? lead->secondHigh : 0xBF;
    if (byte < low || byte > high) {
      return {std::nullopt, index};
    }
    codePoint = (codePoint << 6) | (byte & 0x3F);
  }
  return {codePoint, lead->length};
}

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
