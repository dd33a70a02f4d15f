/*
 * Tests parseKeyScript. A script is a list of words separated by blanks or commas; each word is a
 * key name or a '#' decimal code, optionally followed by '*' and a repeat count, and the script is
 * parsed into runs of key codes. Good scripts are expanded back into flat code lists and compared;
 * bad ones must throw KeyScriptError with a message that names the offending word and its
 * position. Further tests check that keyName maps codes back to names or '#' numbers and that the
 * demo script parses.
 */
#include "host/flight/key_script.h"
#include "tarvex/tarvex_abi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using host::KeyScriptError;
using host::parseKeyScript;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Pairs a script with the flat list of codes it must expand to.
struct GoodScript {
  const char *script;
  std::vector<uint32_t> codes;
};

// Lets GoogleTest print a failing case as its script text.
void PrintTo(const GoodScript &good, std::ostream *out) { *out << '"' << good.script << '"'; }

// Expands each run into `count` copies of its code with vector::insert, so "up*3" gives three
// KeyUp entries.
std::vector<uint32_t> codesOf(const std::vector<host::KeyRun> &runs) {
  std::vector<uint32_t> codes;
  for (const host::KeyRun &run : runs) {
    codes.insert(codes.end(), run.count, run.code);
  }
  return codes;
}

class GoodKeyScript : public ::testing::TestWithParam<GoodScript> {};

TEST_P(GoodKeyScript, GivesTheHostCodes) {
  const auto runs = parseKeyScript(GetParam().script);
  EXPECT_THAT(codesOf(runs), ElementsAreArray(GetParam().codes));
  // keyCount must equal the expanded length, which is the sum of the counts of all runs.
  EXPECT_EQ(host::keyCount(runs), GetParam().codes.size());
}

// Together these cases show that names ignore case and that "other" stands for KeyPageUp. Commas,
// tabs and newlines all separate words, codes cover the full 32-bit range, and a repeat count may
// go as high as 1000.
INSTANTIATE_TEST_SUITE_P(
    Scripts, GoodKeyScript,
    ::testing::Values(GoodScript{"up down left right end other",
                                 {KeyUp, KeyDown, KeyLeft, KeyRight, KeyEnd, KeyPageUp}},
                      GoodScript{"UP,Down , LEFT", {KeyUp, KeyDown, KeyLeft}},
                      GoodScript{"  \tup\n\nend  ", {KeyUp, KeyEnd}},
                      GoodScript{"#13 #0 #4294967295", {13, 0, 4294967295u}},
                      GoodScript{"up*3 #13*2 end*1", {KeyUp, KeyUp, KeyUp, 13, 13, KeyEnd}},
                      GoodScript{"right*1000", std::vector<uint32_t>(1000, KeyRight)}));

struct BadScript {
  const char *script;
  // The message is matched as a substring of what() and need not be the whole text.
  const char *message; // must appear in the error
};

void PrintTo(const BadScript &bad, std::ostream *out) { *out << '"' << bad.script << '"'; }

class BadKeyScript : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadKeyScript, NamesTheWordAndItsPosition) {
  try {
    // If nothing is thrown, FAIL ends the test. Any exception other than KeyScriptError escapes
    // the catch and also fails the test.
    parseKeyScript(GetParam().script);
    FAIL() << "accepted '" << GetParam().script << "'";
  } catch (const KeyScriptError &error) {
    EXPECT_THAT(error.what(), HasSubstr(GetParam().message));
  }
}

// Positions count words from 1, and empty words between commas are not counted, so "pageup" in
// "up,,down,pageup" is at position 3. A code must be unsigned decimal that fits in 32 bits. A
// repeat count must be present, single, and between 1 and 1000. A word starting with '*' is an
// unknown key.
INSTANTIATE_TEST_SUITE_P(
    Scripts, BadKeyScript,
    ::testing::Values(BadScript{"up up jump end", "unknown key 'jump' at position 3"},
                      BadScript{"upp", "unknown key 'upp' at position 1"},
                      BadScript{"up,,down,pageup", "unknown key 'pageup' at position 3"},
                      BadScript{"up #", "bad key code '#' at position 2"},
                      BadScript{"#-1", "bad key code '#-1' at position 1"},
                      BadScript{"#4294967296", "bad key code '#4294967296' at position 1"},
                      BadScript{"end #0x48", "bad key code '#0x48' at position 2"},
                      BadScript{"up*0", "bad repeat count 'up*0' at position 1"},
                      BadScript{"up down*", "bad repeat count 'down*' at position 2"},
                      BadScript{"up*1001", "bad repeat count 'up*1001' at position 1"},
                      BadScript{"up*2*2", "bad repeat count 'up*2*2' at position 1"},
                      BadScript{"*3", "unknown key '*3' at position 1"},
                      BadScript{"", "holds no keys"}, BadScript{" , ", "holds no keys"}));

// Each name a script accepts must map back to the same name, so "other" is the name keyName gives
// KeyPageUp's code. Codes with no name print as '#' plus their number.
TEST(KeyName, NamesTheKeysAScriptCanNameAndNumbersTheRest) {
  for (const char *name : {"up", "down", "left", "right", "end", "other"}) {
    EXPECT_EQ(host::keyName(parseKeyScript(name).front().code), name);
  }
  EXPECT_EQ(host::keyName(13), "#13");
  EXPECT_EQ(host::keyName(74), "#74");
}

TEST(DemoScript, IsAValidScript) { EXPECT_NO_THROW(parseKeyScript(host::kDemoKeyScript)); }

} // namespace
} // namespace tarvex::test
