/*
 * Tests RegexEngine, which matches UTF-8 text by character: dot and code-point ranges count
 * characters, while \d and \w accept only ASCII. Matches searches unless the pattern is anchored.
 * Find gives the first match with its byte offset and all groups, and ReplaceAll substitutes
 * numbered and named groups. Every call reports a bad pattern as false with an error message.
 * Clearing the cache must not change any result.
 */
#include "core/base/regex.h"

#include <gtest/gtest.h>

namespace mbtq::base {
namespace {

TEST(RegexTest, DotCountsCharactersNotBytes) {
  RegexEngine regex;
  // Each of these characters takes three bytes in UTF-8, so the text is 51 bytes long.
  const std::string seventeen = "一二三四五六七八九十一二三四五六七";  // 17 characters
  EXPECT_TRUE(regex.Matches("^.{17}$", seventeen));
  EXPECT_FALSE(regex.Matches("^.{17}$", seventeen + "八"));
  EXPECT_FALSE(regex.Matches("^.{51}$", seventeen));  // its 51 bytes are not 51 characters
  // The range is given in code points, and it matches the two characters as two repeats, not as
  // six bytes.
  EXPECT_TRUE(regex.Matches("^[\\x{4e00}-\\x{9fa5}]{2,}$", "税务"));
}

TEST(RegexTest, DigitsAndWordsAreAscii) {
  RegexEngine regex;
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"^\\d+$", "2024", true},
      {"^\\d+$", "２０２４", false},  // full-width digits
      {"^\\d+$", "٣", false},         // Arabic-Indic digit
      {"^\\w+$", "税务", false},
      {"^\\w+$", "abc_12", true},
      {"^[0-9A-Z]{18}$", "91330100MA2XXXXXX1", true},
      {"^[0-9A-Z]{18}$", "91330100ma2xxxxxx1", false},
      {"(?i)^[0-9A-Z]{18}$", "91330100ma2xxxxxx1", true},
      {"\\d{4}", "所属期2024年", true},  // unanchored: a search
      {"^\\d{4}$", "所属期2024年", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    std::string error;
    // A valid pattern leaves error empty even when the text does not match.
    EXPECT_EQ(regex.Matches(c.pattern, c.text, &error), c.matches) << c.pattern << " " << c.text;
    EXPECT_EQ(error, "") << c.pattern;
  }
}

TEST(RegexTest, InvalidPatternGivesFalseAndError) {
  RegexEngine regex;
  const char* patterns[] = {"(abc", "[a-", "a{2,1}", "*x", "\\"};
  for (const char* pattern : patterns) {
    std::string error;
    EXPECT_FALSE(regex.Matches(pattern, "abc", &error)) << pattern;
    EXPECT_FALSE(error.empty()) << pattern;
    error.clear();
    EXPECT_FALSE(regex.IsValid(pattern, &error)) << pattern;
    // A bad pattern's message includes the offset at which compiling failed.
    EXPECT_NE(error.find("offset"), std::string::npos) << error;
    RegexMatch match;
    EXPECT_FALSE(regex.Find(pattern, "abc", &match, &error));
    std::string out = "unchanged";
    EXPECT_FALSE(regex.ReplaceAll(pattern, "abc", "x", &out, &error));
    // A failed ReplaceAll leaves out exactly as it was.
    EXPECT_EQ(out, "unchanged");
  }
  EXPECT_TRUE(regex.IsValid("^a(b)c$"));
}

TEST(RegexTest, InvalidUtf8TextDoesNotFail) {
  RegexEngine regex;
  std::string error;
  // The invalid bytes before the match are passed over without an error.
  EXPECT_TRUE(regex.Matches("abc",
                            "\xFF\xFE"
                            "abc",
                            &error));
  // Three bytes with an invalid one in the middle do not match three dots, and still no error is
  // reported.
  EXPECT_FALSE(regex.Matches("^.{3}$",
                             "a\xFF"
                             "b",
                             &error));
  EXPECT_EQ(error, "");
}

TEST(RegexTest, FindGivesFirstMatchAndGroups) {
  RegexEngine regex;
  RegexMatch match;
  ASSERT_TRUE(regex.Find("(\\d{4})-(\\d{2})(-(\\d{2}))?", "期间：2024-03 至 2024-06-30", &match));
  // The whole match comes first. The optional group and the group inside it took no part, so both
  // are empty, and the search stops at the first date.
  EXPECT_EQ(match.groups, (std::vector<std::string>{"2024-03", "2024", "03", "", ""}));
  // The offset counts bytes, so it equals the byte size of the text before the match.
  EXPECT_EQ(match.offset, std::string("期间：").size());
  EXPECT_EQ(match.length, 7u);

  ASSERT_TRUE(regex.Find("(?<code>\\d+)\\|(.+)", "101110100|工商业", &match));
  // Named groups are numbered along with the others, so groups holds no names.
  EXPECT_EQ(match.groups, (std::vector<std::string>{"101110100|工商业", "101110100", "工商业"}));

  match.groups = {"stale"};
  EXPECT_FALSE(regex.Find("\\d", "无数字", &match));
  EXPECT_FALSE(regex.Find("x", "", &match));
}

TEST(RegexTest, ReplaceAll) {
  RegexEngine regex;
  struct Case {
    const char* pattern;
    const char* text;
    const char* replacement;
    const char* expected;
  };
  const Case cases[] = {
      {"\\s+", " a  b\tc ", " ", " a b c "},
      {"(\\d{4})(\\d{2})(\\d{2})", "20240305 和 20231231", "$1-$2-$3", "2024-03-05 和 2023-12-31"},
      {"(?<n>税)", "税务税", "[${n}]", "[税]务[税]"},
      {"x", "abc", "y", "abc"},
      {"", "ab", "-", "-a-b-"},
      {"a", "", "b", ""},
      {"元", "100元", "$$", "100$"},
      {"(a)|b", "ab", "<$1>", "<a><>"},
  };
  for (const Case& c : cases) {
    std::string out;
    std::string error;
    EXPECT_TRUE(regex.ReplaceAll(c.pattern, c.text, c.replacement, &out, &error)) << error;
    EXPECT_EQ(out, c.expected) << c.pattern;
  }
  // A result much longer than the input.
  std::string out;
  // The output is four times the input's size.
  ASSERT_TRUE(regex.ReplaceAll(".", std::string(1000, 'a'), "bbbb", &out));
  EXPECT_EQ(out, std::string(4000, 'b'));
  // An unknown group in the replacement is an error, not a crash.
  std::string error;
  // The pattern has no group 9, so the replacement cannot be applied.
  EXPECT_FALSE(regex.ReplaceAll("a", "a", "$9", &out, &error));
  EXPECT_FALSE(error.empty());
}

TEST(RegexTest, CacheGivesTheSameResultsAfterClearing) {
  RegexEngine regex;
  // After 300 different patterns, an early pattern must give the same result both before and after
  // ClearCache.
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(regex.Matches("^x" + std::to_string(i) + "$", "x" + std::to_string(i)));
  }
  EXPECT_TRUE(regex.Matches("^x5$", "x5"));
  regex.ClearCache();
  EXPECT_TRUE(regex.Matches("^x5$", "x5"));
  EXPECT_FALSE(regex.Matches("^x5$", "x6"));
}

}  // namespace
}  // namespace mbtq::base
