/*
 * Checks the text helpers: spreadsheet column letters and numbers, file-name cleaning, ASCII
 * trimming and case, splitting and joining, substring replacement, and slicing by UTF-8 character.
 * Each test pins edge cases such as empty input, non-ASCII bytes and counts beyond the text.
 */
#include "core/base/text_utils.h"

#include <gtest/gtest.h>

namespace mbtq::base {
namespace {

// Column letters are bijective base 26 with no zero digit. 27 is one full cycle plus 1, giving AA,
// and 703 = 26*26 + 26 + 1 gives AAA. Lowercase letters are accepted. A non-letter, an empty
// string or a value too large for int gives 0, and non-positive numbers give empty letters.
TEST(TextUtilsTest, ColumnLettersAndNumbers) {
  struct Case {
    int number;
    const char* letters;
  };
  const Case cases[] = {{1, "A"},    {26, "Z"},    {27, "AA"},     {52, "AZ"},    {53, "BA"},
                        {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}, {18278, "ZZZ"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ColumnLetters(c.number), c.letters) << c.number;
    EXPECT_EQ(ColumnNumber(c.letters), c.number) << c.letters;
  }
  EXPECT_EQ(ColumnLetters(0), "");
  EXPECT_EQ(ColumnLetters(-5), "");
  EXPECT_EQ(ColumnNumber("zz"), 702);
  EXPECT_EQ(ColumnNumber("aA"), 27);
  EXPECT_EQ(ColumnNumber(""), 0);
  EXPECT_EQ(ColumnNumber("A1"), 0);
  EXPECT_EQ(ColumnNumber("税"), 0);
  EXPECT_EQ(ColumnNumber("ZZZZZZZZZZ"), 0);  // beyond int
  // Round trip over the first 20000 columns, past the last three-letter column at 18278.
  for (int n = 1; n <= 20000; ++n) ASSERT_EQ(ColumnNumber(ColumnLetters(n)), n);
}

// Path separators, the reserved characters and the full-width title marks are replaced by the
// given string, which may be empty or non-ASCII. Surrounding whitespace is trimmed. The full-width
// colon is kept.
TEST(TextUtilsTest, SafeFileName) {
  struct Case {
    const char* text;
    const char* replacement;
    const char* expected;
  };
  const Case cases[] = {
      {"《城镇土地使用税》2024", "_", "_城镇土地使用税_2024"},
      {"  a\\b/c:d*e?f\"g<h>i|j  ", "", "abcdefghij"},
      {"a/b", "／", "a／b"},
      {"报表：2024", "-", "报表：2024"},  // the full-width colon is allowed in names
      {"\t 正常名称 \r\n", "_", "正常名称"},
      {"", "_", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SafeFileName(c.text, c.replacement), c.expected) << c.text;
  }
}

// Replacement must match whole UTF-8 sequences, not single bytes.
TEST(TextUtilsTest, SafeFileNameLeavesNeighbouringCharactersWhole) {
  // "》" is E3 80 8B; characters sharing its leading bytes must not be touched.
  const std::string text = "、。》〈";
  EXPECT_EQ(SafeFileName(text, "_"), "、。_〈");
}

// Trim removes leading and trailing ASCII spaces and control characters, DEL included, but never
// bytes of a multi-byte character.
TEST(TextUtilsTest, Trim) {
  EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
  EXPECT_EQ(Trim("\x01x\x7F"), "x");
  EXPECT_EQ(Trim(" 税 "), "税");
  EXPECT_EQ(Trim("   "), "");
  // The ideographic space is not ASCII and stays.
  EXPECT_EQ(Trim("\xE3\x80\x80x"), "\xE3\x80\x80x");
}

// Splitting keeps empty fields, so n separators give n+1 fields and JoinText restores the text
// exactly. An empty separator returns the whole text as one field, so that case is left out of the
// round trip.
TEST(TextUtilsTest, SplitAndJoin) {
  struct Case {
    const char* text;
    const char* separator;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"a,,b", ",", {"a", "", "b"}},
      {",a,", ",", {"", "a", ""}},
      {"", ",", {""}},
      {"abc", ",", {"abc"}},
      {"101|税目|x", "|", {"101", "税目", "x"}},
      {"a^|^b^|^", "^|^", {"a", "b", ""}},
      {"a,b", "", {"a,b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitText(c.text, c.separator), c.fields) << c.text;
    if (*c.separator) {
      EXPECT_EQ(JoinText(c.fields, c.separator), c.text) << c.text;
    }
  }
  EXPECT_EQ(JoinText({}, ","), "");
}

// ReplaceAll scans left to right without rescanning what it inserted: aaa with aa gives ba, and an
// empty pattern changes nothing. The case helpers touch only ASCII letters.
TEST(TextUtilsTest, ReplaceAllAndCase) {
  EXPECT_EQ(ReplaceAll("a'b''c", "'", "''"), "a''b''''c");
  EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("税务税", "税", "T"), "T务T");
  EXPECT_EQ(ToLowerAscii("ABC税Xy"), "abc税xy");
  EXPECT_EQ(ToUpperAscii("abc税Xy"), "ABC税XY");
  EXPECT_TRUE(EqualsNoCase("ZSPM_DM", "zspm_dm"));
  EXPECT_FALSE(EqualsNoCase("ZSPM_DM", "zspm_d"));
  EXPECT_FALSE(EqualsNoCase("a", "b"));
  EXPECT_TRUE(StartsWithNoCase("Kestup_new.EXE", "kestup"));
  EXPECT_TRUE(StartsWithNoCase("abc", ""));
  EXPECT_FALSE(StartsWithNoCase("ab", "abc"));
}

// Counts and offsets are in code points, not bytes, so the emoji counts as one character. A start
// past the end gives empty text, and a count past the end is clamped to what remains.
TEST(TextUtilsTest, Utf8Characters) {
  const std::string text = "税A务😀局";
  EXPECT_EQ(Utf8Length(text), 5u);
  EXPECT_EQ(Utf8Length(""), 0u);
  EXPECT_EQ(Utf8Left(text, 2), "税A");
  EXPECT_EQ(Utf8Left(text, 0), "");
  EXPECT_EQ(Utf8Left(text, 99), text);
  EXPECT_EQ(Utf8Mid(text, 1, 3), "A务😀");
  EXPECT_EQ(Utf8Mid(text, 3), "😀局");
  EXPECT_EQ(Utf8Mid(text, 5, 2), "");
  EXPECT_EQ(Utf8Mid(text, 9), "");
  EXPECT_EQ(Utf8Right(text, 2), "😀局");
  EXPECT_EQ(Utf8Right(text, 0), "");
  EXPECT_EQ(Utf8Right(text, 9), text);
}

}  // namespace
}  // namespace mbtq::base
