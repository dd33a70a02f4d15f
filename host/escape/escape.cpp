/*
 * Escapes arbitrary bytes for four media. forEachCharacter decodes the text as UTF-8 one character
 * at a time, and appendUtf8 re-encodes each character, or an escape or U+FFFD in its place. An
 * invalid byte is consumed alone, so decoding resumes at the very next byte.
 */
#include "host/escape/escape.h"

#include "host/escape/utf8_reader.h"

#include <cstdio>

namespace tarvex::host::escape {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isControl(char32_t codePoint) {
  // C0 (below 0x20), DEL (0x7F) and C1 (0x80 to 0x9F).
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

// Characters that reorder how a terminal shows the text around them.
bool isBidirectionalControl(char32_t codePoint) {
  return codePoint == 0x061C || codePoint == 0x200E || codePoint == 0x200F ||
         (codePoint >= 0x202A && codePoint <= 0x202E) ||
         (codePoint >= 0x2066 && codePoint <= 0x2069);
}

bool isXmlCharacter(char32_t codePoint) {
  return codePoint == 0x9 || codePoint == 0xA || codePoint == 0xD ||
         (codePoint >= 0x20 && codePoint <= 0xD7FF) ||
         (codePoint >= 0xE000 && codePoint <= 0xFFFD) || codePoint >= 0x10000;
}

void appendFormatted(std::string &out, const char *format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof(text), format, value);
  out += text;
}

// Calls visit(codePoint) for each valid character and visit(nullopt, byte) for each invalid byte.
template <typename Visit> void forEachCharacter(std::string_view text, Visit visit) {
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character character = readUtf8Character(text, at);
    // The byte passed is the character's first byte. For an ASCII character or an invalid byte,
    // that is all of it.
    visit(character.codePoint, static_cast<unsigned char>(text[at]));
    at += character.length;
  }
}

} // namespace

std::string terminalText(std::string_view text) {
  std::string out;
  forEachCharacter(text, [&out](std::optional<char32_t> codePoint, unsigned char byte) {
    // For C0 and DEL the byte equals the code point, so 0x1B becomes \x1b; an invalid byte such as
    // 0xFF becomes \xff.
    if (!codePoint || *codePoint < 0x20 || *codePoint == 0x7F) {
      appendFormatted(out, "\\x%02x", byte);
    } else if (isControl(*codePoint) || isBidirectionalControl(*codePoint)) {
      appendFormatted(out, "\\u%04x", unsigned(*codePoint));
    } else if (*codePoint == '\\') {
      out += "\\\\";
    } else {
      appendUtf8(out, *codePoint);
    }
  });
  return out;
}

std::string xmlText(std::string_view text) {
  std::string out;
  forEachCharacter(text, [&out](std::optional<char32_t> codePoint, unsigned char) {
    const char32_t shown =
        codePoint && isXmlCharacter(*codePoint) ? *codePoint : replacementCharacter;
    switch (shown) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&apos;";
      break;
    case '\t':
    // Written as character references, so an XML parser keeps them instead of normalizing them as
    // it does literal ones in attribute values.
    case '\n':
    case '\r':
      appendFormatted(out, "&#%u;", unsigned(shown));
      break;
    default:
      appendUtf8(out, shown);
    }
  });
  return out;
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  forEachCharacter(text, [&out](std::optional<char32_t> codePoint, unsigned char) {
    const char32_t shown = codePoint.value_or(replacementCharacter);
    switch (shown) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (isControl(shown) || shown == 0x2028 || shown == 0x2029) {
        appendFormatted(out, "\\u%04x", unsigned(shown));
      } else {
        appendUtf8(out, shown);
      }
    }
  });
  return out + "\"";
}

std::string csvCell(std::string_view text) {
  std::string out = "\"";
  // Only the first byte is tested; e.g. =SUM(A1) becomes '=SUM(A1) inside the quotes.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
    out += '\'';
  }
  forEachCharacter(text, [&out](std::optional<char32_t> codePoint, unsigned char) {
    const char32_t shown = codePoint.value_or(replacementCharacter);
    if (shown == '"') {
      out += '"';
    }
    appendUtf8(out, shown);
  });
  return out + "\"";
}

} // namespace tarvex::host::escape
