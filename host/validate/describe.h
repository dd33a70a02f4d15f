// Short texts for the values that appear in breach messages.
#pragma once

#include "tarvex/tarvex_abi.h"

#include <string>
#include <string_view>

namespace tarvex::validate {

std::string pointerText(const void *address);
// "'came'" for a printable four-character code, hexadecimal otherwise.
std::string codeText(uint32_t code);
// "72 Up" for the five keys, the number otherwise.
std::string keyText(uint32_t code);
// "DLLInitPrivate(table, 7)".
std::string initPrivateText(int32_t reference);
std::string vecText(const Vec3 &value);
// Quoted, with control bytes escaped, cut after 40 characters.
std::string bytesText(std::string_view bytes);

} // namespace tarvex::validate
