/*
 * Table-driven checks of EncodeText and DecodeText, each case naming an encoding label, in any
 * letter case, and the expected outcome. Encoding either yields exactly the listed bytes or fails
 * with a non-empty message. Decoding succeeds for every known label, replaces bytes that form no
 * character, and fails only for an unknown label.
 */
#include "core/base/codepage.h"

#include <gtest/gtest.h>

namespace mbtq::base {
namespace {

TEST(TextEncodingTest, TextGoesOutInTheNamedEncodingOrNotAtAll) {
  struct Case {
    std::string text;
    std::string encoding;
    bool ok;
    std::string bytes;
  };
  const Case cases[] = {
      {"中文", "UTF-8", true, "中文"},
      {"中文", "utf8", true, "中文"},
      {"中文", "GBK", true, "\xD6\xD0\xCE\xC4"},
      {"中文", "GB2312", true, "\xD6\xD0\xCE\xC4"},
      {"a\xF0\xA0\x80\x80", "GB18030", true, "a\x95\x32\x82\x36"},
      {"開", "GBK", true, "\xE9\x5F"},
      {"開", "GB2312", false, ""},
      {"\xF0\xA0\x80\x80", "GBK", false, ""},
      {"中文", "NO-SUCH-CODE", false, ""},
  };
  for (const Case& c : cases) {
    std::string bytes, error;
    // Streaming the label after each expectation makes a failing row identify its case.
    EXPECT_EQ(EncodeText(c.text, c.encoding, &bytes, &error), c.ok) << c.encoding;
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes) << c.encoding;
    } else {
      // On failure only the message is checked; what EncodeText left in bytes is not part of the
      // contract.
      EXPECT_FALSE(error.empty()) << c.encoding;
    }
  }
}

TEST(TextEncodingTest, AnswersAreReadInTheNamedEncodingWithBadBytesReplaced) {
  struct Case {
    std::string bytes;
    std::string encoding;
    bool ok;
    std::string text;
  };
  const Case cases[] = {
      {"\xD6\xD0\xCE\xC4", "GBK", true, "中文"},
      {"\xD6\xD0\xCE\xC4", "gb2312", true, "中文"},
      {"a\x95\x32\x82\x36", "GB18030", true, "a\xF0\xA0\x80\x80"},
      {"\xD6\xD0\xFF"
       "b",
       "GBK", true,
       "中\xEF\xBF\xBD"
       "b"},
      {"\xD6", "GBK", true, "\xEF\xBF\xBD"},
      {"raw \xFF", "UTF-8", true, "raw \xFF"},
      {"x", "NO-SUCH-CODE", false, ""},
  };
  for (const Case& c : cases) {
    std::string text;
    // DecodeText takes no error argument. The UTF-8 row shows that invalid bytes pass through
    // unchanged when the named encoding is UTF-8, unlike the GBK rows.
    EXPECT_EQ(DecodeText(c.bytes, c.encoding, &text), c.ok) << c.encoding;
    if (c.ok) {
      EXPECT_EQ(text, c.text) << c.encoding;
    }
  }
}

}  // namespace
}  // namespace mbtq::base
