#include "core/base/codepage.h"

#include <gtest/gtest.h>

namespace mbtq::base {
namespace {

TEST(CodepageTest, GbkRoundTripOfChinese) {
  struct Case {
    std::string utf8;
    std::string gbk;
  };
  const Case cases[] = {
      {"", ""},
      {"abc 123", "abc 123"},
      {"密码Ab1",
       "\xC3\xDC\xC2\xEB"
       "Ab1"},
      {"城镇土地使用税", "\xB3\xC7\xD5\xF2\xCD\xC1\xB5\xD8\xCA\xB9\xD3\xC3\xCB\xB0"},
      {"《》“”！", "\xA1\xB6\xA1\xB7\xA1\xB0\xA1\xB1\xA3\xA1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToAnsi(c.utf8), c.gbk) << c.utf8;
    EXPECT_EQ(FromAnsi(c.gbk), c.utf8) << c.utf8;
  }
}

TEST(CodepageTest, UnrepresentableCharacterBecomesQuestionMark) {
  // GBK here is Windows' code page 936, which has the euro sign at 0x80; emoji and Korean
  // syllables are not in it.
  EXPECT_EQ(ToAnsi("€"), "\x80");
  EXPECT_EQ(ToAnsi("a😀b"), "a?b");
  EXPECT_EQ(ToAnsi("税😀😀"), "\xCB\xB0??");
  EXPECT_EQ(ToAnsi("한"), "?");
}

TEST(CodepageTest, InvalidUtf8InputBecomesOneQuestionMarkAndTheRestIsKept) {
  // Each ill-formed part is one "?"; the valid characters after it are converted as usual.
  struct Case {
    std::string utf8;
    std::string ansi;
  };
  const Case cases[] = {
      {"a\xFF"
       "b",
       "a?b"},
      {"\xE4"
       "AB中文",
       "?AB\xD6\xD0\xCE\xC4"},
      {"\xE4\xB8"
       "AB",
       "?AB"},
      {"x\xF0\x9F"
       "y",
       "x?y"},
      {"\xC3"
       "税",
       "?\xCB\xB0"},
      {"\xE0\x80\x80"
       "a",
       "???a"},
      {"\xED\xA0\x80"
       "a",
       "???a"},
      {"\x80\x80"
       "a",
       "??a"},
      {"ab\xE4\xB8", "ab?"},
      {"\xE4", "?"},
      {"税\xFE\xFF税", "\xCB\xB0??\xCB\xB0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToAnsi(c.utf8), c.ansi) << testing::PrintToString(c.utf8);
  }
}

TEST(CodepageTest, InvalidGbkBytesBecomeReplacementCharacter) {
  // 0xFF is never a GBK byte; 0x81 0x20 is a lead byte without a valid trail byte.
  EXPECT_EQ(FromAnsi("a\xFF"
                     "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(FromAnsi("\xCB\xB0\xFF"), "税\xEF\xBF\xBD");
  const std::string broken = FromAnsi("\x81 x");
  EXPECT_TRUE(IsValidUtf8(broken));
  EXPECT_NE(broken.find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_TRUE(broken.ends_with("x"));
}

TEST(CodepageTest, OtherCodePageCanBeSelected) {
  const std::string saved = AnsiCodePage();
  SetAnsiCodePage("UTF-8");
  EXPECT_EQ(ToAnsi("密码"), "密码");
  SetAnsiCodePage("");
  EXPECT_EQ(AnsiCodePage(), "GBK");
  SetAnsiCodePage(saved);
}

TEST(CodepageTest, IsValidUtf8Table) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"税务局", true},
      {"€ and 😀", true},
      {"\xC3\xA9", true},
      {"\xFF", false},              // never a UTF-8 byte
      {"\x80", false},              // continuation without a lead byte
      {"\xE7\xA8", false},          // truncated three-byte sequence
      {"\xE7\x41\x8E", false},      // bad continuation
      {"abc\xF0\x9F\x98", false},   // truncated four-byte sequence at the end
      {"\xB2\xE2\xCA\xD4", false},  // GBK bytes of "测试"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
  }
}

// Overlong forms and UTF-16 surrogates are not UTF-8 either; JSON output refuses them.
TEST(CodepageTest, IsValidUtf8RejectsOverlongAndSurrogates) {
  const std::string cases[] = {
      "\xC0\x80",          // overlong NUL
      "\xC1\xBF",          // overlong "\x7F"
      "\xE0\x80\xAF",      // overlong "/"
      "\xED\xA0\x80",      // high surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF5\x80\x80\x80",  // lead byte beyond U+10FFFF
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(IsValidUtf8(text)) << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace mbtq::base
