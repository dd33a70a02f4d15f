// Reads UTF-8 one character at a time, strictly: overlong forms, surrogates and code points
// past U+10FFFF are invalid. An invalid sequence is taken as its longest start that could still
// have begun a character, at least one byte, so that one replacement stands for it (the
// practice Unicode recommends, and Python's and browsers' decoders follow).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex::host::escape {

struct Utf8Character {
  std::optional<char32_t> codePoint; // empty for an invalid sequence
  std::size_t length;                // bytes taken from the text
};

Utf8Character readUtf8Character(std::string_view text, std::size_t at);

void appendUtf8(std::string &out, char32_t codePoint);

} // namespace tarvex::host::escape
