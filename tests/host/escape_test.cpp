/*
 * Checks the four host::escape functions against tables of input and expected output. terminalText
 * turns controls, invalid UTF-8 and backslashes into visible escapes. xmlText keeps only
 * characters XML allows and escapes markup. jsonString quotes and escapes into valid UTF-8, and
 * csvCell quotes every cell and defuses formulas. The plain row, left unchanged by every function
 * but csvCell, shows that ordinary text and valid multibyte characters pass through.
 */
#include "host/escape/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvex::test {
namespace {

using host::escape::csvCell;
using host::escape::jsonString;
using host::escape::terminalText;
using host::escape::xmlText;

struct Case {
  std::string text;
  std::string escaped;
};

// ASCII and a few UTF-8 characters, the hostile bytes, and invalid UTF-8 of every kind: a stray
// continuation byte, a lead byte cut short, an overlong form, a surrogate, a code point past
// U+10FFFF and bytes that never start a character.
const std::string plain = "Tarvex d :   140 \xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xa5";

TEST(TerminalText, ShowsControlsInvalidBytesAndBackslashAsEscapes) {
  const Case cases[] = {
      {plain, plain},
      {"", ""},
      {"\x1b]0;TITLE\x07\x1b[2J", "\\x1b]0;TITLE\\x07\\x1b[2J"},
      {"FAILED\rPASSED\n", "FAILED\\x0dPASSED\\x0a"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f\t", "\\x7f\\x09"},
      {"\xc2\x9b"
       "31m",
       "\\u009b31m"},
      {"abc\xe2\x80\xae"
       "cba",
       "abc\\u202ecba"},
      {"C:\\x1b", "C:\\\\x1b"},
      {"\x80", "\\x80"},
      {"\xc3", "\\xc3"},
      {"\xe2\x82", "\\xe2\\x82"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xc3x", "\\xc3x"},
  };
  for (const Case &row : cases) {
    EXPECT_EQ(terminalText(row.text), row.escaped) << row.escaped;
  }
}

// Tab, LF and CR become numeric references, while other C0 controls become the replacement
// sequence and DEL is kept. In "]]>" only > is escaped. The surrogate form gives one replacement
// per byte, three in all.
TEST(XmlText, KeepsOnlyXmlCharactersAndEscapesMarkup) {
  const Case cases[] = {
      {plain, plain},
      {"<script>alert('x')</script>", "&lt;script&gt;alert(&apos;x&apos;)&lt;/script&gt;"},
      {"]]>\"&", "]]&gt;&quot;&amp;"},
      {"\x1b[2J", "\xef\xbf\xbd[2J"},
      {"a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
      {std::string("\0\x01\x1f\x7f", 4), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\x7f"},
      {"\xef\xbf\xbe\xef\xbf\xbf", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xff"
       "ok\xc3",
       "\xef\xbf\xbdok\xef\xbf\xbd"},
      {"\xed\xbf\xbf", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const Case &row : cases) {
    EXPECT_EQ(xmlText(row.text), row.escaped) << row.escaped;
  }
}

TEST(JsonString, QuotesAndEscapesIntoValidUtf8) {
  const Case cases[] = {
      {plain, "\"" + plain + "\""},
      {"", "\"\""},
      {"say \"hi\" \\", "\"say \\\"hi\\\" \\\\\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\0\x1b\x7f", 3), "\"\\u0000\\u001b\\u007f\""},
      {"\xc2\x85\xe2\x80\xa8\xe2\x80\xa9", "\"\\u0085\\u2028\\u2029\""},
      {"\xff"
       "a\xe2\x82",
       "\"\xef\xbf\xbd"
       "a\xef\xbf\xbd\xef\xbf\xbd\""},
  };
  for (const Case &row : cases) {
    EXPECT_EQ(jsonString(row.text), row.escaped) << row.escaped;
  }
}

// A cell starting with =, +, -, @, tab or CR gets an apostrophe inside the quotes; an = later in
// the cell is left alone. Quotes are doubled, and CR LF stays inside the quoted cell.
TEST(CsvCell, QuotesEveryCellAndDefusesFormulas) {
  const Case cases[] = {
      {"Tarvex d :   140", "\"Tarvex d :   140\""},
      {"", "\"\""},
      {"a,\"b\"\r\nc", "\"a,\"\"b\"\"\r\nc\""},
      {"=1+2", "\"'=1+2\""},
      {"+1", "\"'+1\""},
      {"-1", "\"'-1\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\tcmd", "\"'\tcmd\""},
      {"\rcmd", "\"'\rcmd\""},
      {"a=1", "\"a=1\""},
      {"\xff"
       "x",
       "\"\xef\xbf\xbdx\""},
  };
  for (const Case &row : cases) {
    EXPECT_EQ(csvCell(row.text), row.escaped) << row.escaped;
  }
}

} // namespace
} // namespace tarvex::test
