#include "core/base/base64.h"

#include <gtest/gtest.h>

namespace mbtq::base {
namespace {

TEST(Base64Test, KnownVectors) {
  struct Case {
    std::string bytes;
    const char* text;
  };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\0\xFF\xFE", 3), "AP/+"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Base64Encode(c.bytes), c.text);
    std::string decoded = "junk";
    EXPECT_TRUE(Base64Decode(c.text, &decoded)) << c.text;
    EXPECT_EQ(decoded, c.bytes) << c.text;
  }
}

TEST(Base64Test, AllByteValuesRoundTrip) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  for (size_t length = 0; length <= bytes.size(); length += 37) {
    std::string decoded;
    ASSERT_TRUE(Base64Decode(Base64Encode(bytes.substr(0, length)), &decoded));
    EXPECT_EQ(decoded, bytes.substr(0, length));
  }
}

TEST(Base64Test, DecodeToleratesLineBreaksAndMissingPadding) {
  std::string decoded;
  EXPECT_TRUE(Base64Decode("Zm9v\r\nYmFy\r\n", &decoded));
  EXPECT_EQ(decoded, "foobar");
  EXPECT_TRUE(Base64Decode(" Zm9v YmE= ", &decoded));
  EXPECT_EQ(decoded, "fooba");
  EXPECT_TRUE(Base64Decode("Zm9vYg", &decoded));
  EXPECT_EQ(decoded, "foob");
}

TEST(Base64Test, DecodeRejectsInvalidInput) {
  const char* cases[] = {
      "Zm9v!",     // outside the alphabet
      "Zm9vY",     // one sextet cannot make a byte
      "Z===",      // too much padding
      "Zm=v",      // data after padding
      "Zm9v=",     // padding after a complete group
      "Zg==Zg==",  // data after padding
      "Zg=",       // incomplete padding
      "Zm9-",      // URL-safe alphabet is not this one
  };
  for (const char* text : cases) {
    std::string decoded = "unchanged";
    EXPECT_FALSE(Base64Decode(text, &decoded)) << text;
    EXPECT_EQ(decoded, "unchanged") << text;
  }
}

TEST(Base64Test, TextsTravelAsGbkBytes) {
  // "密码Ab1" is C3 DC C2 EB 41 62 31 in GBK.
  EXPECT_EQ(EncodeBase64("密码Ab1"), "w9zC60FiMQ==");
  EXPECT_EQ(DecodeBase64("w9zC60FiMQ=="), "密码Ab1");
  EXPECT_EQ(DecodeBase64(EncodeBase64("城镇土地使用税 2024")), "城镇土地使用税 2024");
  EXPECT_EQ(EncodeBase64(""), "");
  EXPECT_EQ(DecodeBase64("not base64!"), "");
  // The UTF-8 form of the same text gives a different Base64.
  EXPECT_NE(EncodeBase64("密码Ab1"), Base64Encode("密码Ab1"));
}

}  // namespace
}  // namespace mbtq::base
