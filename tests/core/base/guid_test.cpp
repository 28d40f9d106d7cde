/*
 * Checks the text made by NewGuidText and NewGuidTexts. It covers the braced 38-character form and
 * the compact 32-digit form, uppercase hex only, and the version and variant digits of a random
 * GUID. It also checks that repeated calls and whole batches never repeat a value.
 */
#include "core/base/guid.h"

#include <gtest/gtest.h>

#include <set>

namespace mbtq::base {
namespace {

// Lowercase hex digits fail this check, so every test that uses it also requires uppercase output.
bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

TEST(GuidTest, BracedForm) {
  const std::string guid = NewGuidText(false);
  ASSERT_EQ(guid.size(), 38u);
  EXPECT_EQ(guid.front(), '{');
  EXPECT_EQ(guid.back(), '}');
  for (size_t i = 1; i < 37; ++i) {
    // The braced form puts 8-4-4-4-12 digits after the opening brace, so the dashes land at
    // indexes 9, 14, 19 and 24.
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      EXPECT_EQ(guid[i], '-') << guid;
    } else {
      EXPECT_TRUE(IsUpperHex(guid[i])) << guid;
    }
  }
  EXPECT_EQ(guid[15], '4') << guid;  // version 4
  // The first digit of the fourth group carries the variant bits 10xx, which allows only 8, 9, A
  // or B.
  EXPECT_NE(std::string("89AB").find(guid[20]), std::string::npos) << guid;
}

TEST(GuidTest, CompactFormIsThirtyTwoHexDigits) {
  const std::string guid = NewGuidText(true);
  ASSERT_EQ(guid.size(), 32u);
  for (char c : guid) EXPECT_TRUE(IsUpperHex(c)) << guid;
  // Without the brace and three dashes before it, braced index 15 becomes 12.
  EXPECT_EQ(guid[12], '4') << guid;
}

TEST(GuidTest, GuidsDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(NewGuidText(true));
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(GuidTest, ABatchGivesDistinctGuidsOfTheSameForm) {
  const std::vector<std::string> batch = NewGuidTexts(500, true);
  ASSERT_EQ(batch.size(), 500u);
  for (const std::string& guid : batch) {
    ASSERT_EQ(guid.size(), 32u);
    for (char c : guid) EXPECT_TRUE(IsUpperHex(c)) << guid;
    EXPECT_EQ(guid[12], '4') << guid;
    // In the compact form the variant digit moves from braced index 20 down to 16.
    EXPECT_NE(std::string("89AB").find(guid[16]), std::string::npos) << guid;
  }
  EXPECT_EQ(std::set<std::string>(batch.begin(), batch.end()).size(), 500u);
  EXPECT_EQ(NewGuidTexts(2, false).front().size(), 38u);
  EXPECT_TRUE(NewGuidTexts(0).empty());
}

}  // namespace
}  // namespace mbtq::base
