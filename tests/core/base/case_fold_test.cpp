/*
 * Tests that FoldCase gives the same text for small and capital letters across several scripts,
 * folding to capitals and leaving characters without case alone, and that a lone byte that is not
 * valid UTF-8 is read as a single code point.
 */
#include "core/base/case_fold.h"

#include <gtest/gtest.h>

namespace mbtq::base {
namespace {

TEST(CaseFoldTest, SmallAndCapitalLettersFoldAlike) {
  const struct {
    const char* small;
    const char* capital;
  } cases[] = {
      {"abc", "ABC"}, {"müller", "MÜLLER"}, {"āáǎ", "ĀÁǎ"},   {"ł", "Ł"},
      {"ž", "Ž"},     {"σοφς", "ΣΟΦΣ"},     {"ёжик", "ЁЖИК"}, {"ｂｃ", "ＢＣ"},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldCase(c.small), FoldCase(c.capital)) << c.small;
  EXPECT_EQ(FoldCase("aBc城镇"), "ABC城镇");
  EXPECT_EQ(FoldCase("÷×"), "÷×");
}

TEST(CaseFoldTest, ABrokenByteStandsForItselfAndHidesNothing) {
  size_t i = 0;
  const std::string text =
      "\xE4"
      "ab";
  // The stray byte 0xE4 becomes code point U+00E4 and moves the index forward by exactly one byte,
  // so "ab" is still read after it.
  EXPECT_EQ(NextCodePoint(text, &i), 0xE4u);
  EXPECT_EQ(i, 1u);
  // Read as the Latin-1 letter the byte would be; what follows is folded as ever.
  EXPECT_EQ(FoldCase(text), "ÄAB");
  std::string out;
  for (char32_t c : {U'a', U'é', U'中', U'\U0001F600'}) AppendUtf8(c, &out);
  EXPECT_EQ(out, "aé中\U0001F600");
  // FoldedCodePoints returns the folded text as code points rather than UTF-8 bytes.
  EXPECT_EQ(FoldedCodePoints("aé"), std::u32string(U"AÉ"));
}

}  // namespace
}  // namespace mbtq::base
