/*
 * Parses key scripts into runs of key codes, and names codes back. parseKeyScript splits the text
 * into words at blanks and commas and numbers them from 1. For each word, codeOf reads the part
 * before '*' and repeatOf reads the part after it, and each throws KeyScriptError naming the word
 * and its position. keyName looks codes up in the same table in reverse.
 */
#include "host/flight/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace tarvex::host {
namespace {

struct NamedKey {
  std::string_view name;
  uint32_t code;
};

// Names are stored in lower case, so lookups lower-case the word first.
constexpr std::array<NamedKey, 6> kNamedKeys{{{"up", HostKeyUp},
                                              {"down", HostKeyDown},
                                              {"left", HostKeyLeft},
                                              {"right", HostKeyRight},
                                              {"end", HostKeyEnd},
                                              {"other", HostKeyOther}}};

constexpr uint32_t kMaxRepeat = 1000;

std::string at(std::string_view word, std::size_t position) {
  return "'" + std::string(word) + "' at position " + std::to_string(position);
}

// Digits only, the whole text, and in range; anything else gives no value.
template <typename Number> bool readNumber(std::string_view digits, Number &value) {
  // Digits only, so signs, blanks and "0x" fail here. from_chars then fails on overflow, such as
  // "4294967296" for uint32_t.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      })) {
    return false;
  }
  const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return failure == std::errc() && end == digits.data() + digits.size();
}

uint32_t codeOf(std::string_view name, std::string_view word, std::size_t position) {
  // '#' takes a raw numeric code, with no check that it names a known key.
  if (!name.empty() && name.front() == '#') {
    uint32_t code = 0;
    if (!readNumber(name.substr(1), code)) {
      throw KeyScriptError("bad key code " + at(word, position) + " (expected #0 to #4294967295)");
    }
    return code;
  }
  // Lower-cased, so "UP" and "Up" both match "up".
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto *found = std::find_if(kNamedKeys.begin(), kNamedKeys.end(),
                                   [&](const NamedKey &key) { return key.name == lower; });
  if (found == kNamedKeys.end()) {
    throw KeyScriptError("unknown key " + at(word, position) +
                         " (known: up down left right end other #CODE, each optionally *N)");
  }
  return found->code;
}

uint32_t repeatOf(std::string_view word, std::size_t star, std::size_t position) {
  if (star == std::string_view::npos) {
    return 1;
  }
  uint32_t count = 0;
  // "up*" gives empty digits and fails; "up*0" and "up*1001" fail on the range.
  if (!readNumber(word.substr(star + 1), count) || count == 0 || count > kMaxRepeat) {
    throw KeyScriptError("bad repeat count " + at(word, position) + " (expected *1 to *" +
                         std::to_string(kMaxRepeat) + ")");
  }
  return count;
}

} // namespace

std::vector<KeyRun> parseKeyScript(std::string_view script) {
  std::vector<KeyRun> runs;
  std::size_t position = 0;
  std::size_t cursor = 0;
  constexpr std::string_view kSeparators = " \t\n\r,";
  // Skips runs of separators, so ", ,up" yields a single word.
  while ((cursor = script.find_first_not_of(kSeparators, cursor)) != std::string_view::npos) {
    // Without a following separator the word runs to the end of the script.
    const std::size_t end = std::min(script.find_first_of(kSeparators, cursor), script.size());
    const std::string_view word = script.substr(cursor, end - cursor);
    cursor = end;
    ++position;
    const std::size_t star = word.find('*');
    // With no star, substr(0, npos) takes the whole word. A word like "*3" gives an empty name and
    // fails as an unknown key.
    const uint32_t code = codeOf(word.substr(0, star), word, position);
    runs.push_back({code, repeatOf(word, star, position)});
  }
  // A script with only separators, or an empty one, is rejected.
  if (runs.empty()) {
    throw KeyScriptError("the key script holds no keys");
  }
  return runs;
}

uint64_t keyCount(const std::vector<KeyRun> &script) {
  uint64_t keys = 0;
  for (const KeyRun &run : script) {
    // Summed in 64 bits; each run adds at most 1000.
    keys += run.count;
  }
  return keys;
}

std::string keyName(uint32_t code) {
  const auto *found = std::find_if(kNamedKeys.begin(), kNamedKeys.end(),
                                   [code](const NamedKey &key) { return key.code == code; });
  if (found != kNamedKeys.end()) {
    return std::string(found->name);
  }
  // Any code not in the table is shown as '#' and its number, which parseKeyScript reads back.
  std::string raw = "#";
  raw += std::to_string(code);
  return raw;
}

} // namespace tarvex::host
