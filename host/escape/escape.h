// Text a plug-in chose, made safe for each medium it is shown or written in. Every function
// accepts any bytes; invalid UTF-8 never reaches the output.
#pragma once

#include <string>
#include <string_view>

namespace tarvex::host::escape {

// For a terminal: control characters (C0, DEL, C1), bidirectional controls and invalid UTF-8
// bytes become visible escapes (`\x1b`, `\u009b`, `\u202e`, `\xff`); a backslash becomes `\\`, so
// the escaped text reads back unambiguously.
std::string terminalText(std::string_view text);

// For XML text and attribute values: `& < > " '` as entities, tab, newline and carriage return as
// character references, every character XML 1.0 does not allow and every invalid UTF-8 sequence
// as U+FFFD.
std::string xmlText(std::string_view text);

// A JSON string literal, quotes included: valid UTF-8 (invalid sequences as U+FFFD), with
// control characters (C0, DEL, C1) and the line and paragraph separators escaped as \uXXXX.
std::string jsonString(std::string_view text);

// An RFC 4180 CSV cell, always quoted: invalid UTF-8 as U+FFFD, quotes doubled, and a leading
// `'` when the text starts with `=`, `+`, `-`, `@`, tab or carriage return, so that a
// spreadsheet shows it as text rather than evaluating it.
std::string csvCell(std::string_view text);

} // namespace tarvex::host::escape
