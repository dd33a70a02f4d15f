// Reads UTF-8 one character at a time, strictly: overlong forms, surrogates and code points
// past U+10FFFF are invalid, one byte at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex::host::escape {

struct Utf8Character {
  std::optional<char32_t> codePoint; // empty for an invalid byte
  std::size_t length;                // bytes taken from the text, 1 for an invalid byte
};

Utf8Character readUtf8Character(std::string_view text, std::size_t at);

void appendUtf8(std::string &out, char32_t codePoint);

} // namespace tarvex::host::escape
