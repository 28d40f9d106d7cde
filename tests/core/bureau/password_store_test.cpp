/*
 * Tests password storage. SealPassword turns clear text into a $gcm1$-prefixed Base64 form using a
 * key file under APPDATA/zazId. It creates that key file when it is missing. OpenPassword reverses
 * the seal with the existing key and never creates one. It also reads older stored forms: Base64
 * text, or text taken as it stands. IsSealedPassword tells the sealed form from the older ones.
 */
#include "core/bureau/password_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/base/base64.h"
#include "temp_dir.h"

namespace mbtq::bureau {
namespace {

namespace fs = std::filesystem;

class PasswordStoreTest : public testing::Test {
 protected:
  // Pointing APPDATA into the temporary directory gives each test its own key file.
  void SetUp() override { setenv("APPDATA", (dir_ / "appdata").c_str(), 1); }
  test::TempDir dir_;
};

TEST_F(PasswordStoreTest, SealedPasswordsOpenAgainAndNeverShowTheClearText) {
  // Empty text, non-ASCII text and quotes all have to survive sealing and opening.
  for (const char* clear : {"Demo@2026", "", "密码 with ' and \"", "x"}) {
    std::string stored, error, opened;
    ASSERT_TRUE(SealPassword(clear, &stored, &error)) << error;
    EXPECT_TRUE(IsSealedPassword(stored));
    if (std::string_view(clear).size() >= 6) {  // short texts may occur in Base64 by chance
      EXPECT_EQ(stored.find(clear), std::string::npos);
    }
    ASSERT_TRUE(OpenPassword(stored, &opened));
    EXPECT_EQ(opened, clear);
  }
}

TEST_F(PasswordStoreTest, TheKeyFileIsTheUsersOnly) {
  std::string stored, error;
  ASSERT_TRUE(SealPassword("a", &stored, &error));
  struct stat info {};
  ASSERT_EQ(stat(PasswordKeyFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The key is 32 raw bytes, readable and writable by its owner only.
  EXPECT_EQ(info.st_size, 32);
  EXPECT_EQ(PasswordKeyFile().parent_path(), dir_ / "appdata" / "zazId");
}

TEST_F(PasswordStoreTest, EachSealIsDifferentAndTamperingIsDetected) {
  std::string a, b, error, opened;
  ASSERT_TRUE(SealPassword("same", &a, &error));
  ASSERT_TRUE(SealPassword("same", &b, &error));
  // Sealing the same text twice gives different stored forms, so the output does not depend on the
  // text alone.
  EXPECT_NE(a, b);
  std::string raw;
  // Dropping the six-character prefix reaches the raw bytes. Flipping one bit of byte 14 must make
  // opening fail and leave the output empty.
  ASSERT_TRUE(base::Base64Decode(a.substr(6), &raw));
  raw[14] = static_cast<char>(raw[14] ^ 1);
  EXPECT_FALSE(OpenPassword("$gcm1$" + base::Base64Encode(raw), &opened));
  EXPECT_TRUE(opened.empty());
  // A sealed prefix followed by too little data also fails, instead of falling back to the older
  // forms.
  EXPECT_FALSE(OpenPassword("$gcm1$abc", &opened));
}

TEST_F(PasswordStoreTest, AnotherUsersKeyCannotOpenIt) {
  std::string stored, error, opened;
  ASSERT_TRUE(SealPassword("secret", &stored, &error));
  // Once the key file is gone, opening fails and creates no key. The next seal makes a new key,
  // and that key opens its own output.
  fs::remove(PasswordKeyFile());
  EXPECT_FALSE(OpenPassword(stored, &opened));  // no key is made just for reading
  EXPECT_FALSE(fs::exists(PasswordKeyFile()));
  ASSERT_TRUE(SealPassword("other", &stored, &error));  // a new key
  EXPECT_TRUE(OpenPassword(stored, &opened));
  EXPECT_EQ(opened, "other");
}

TEST_F(PasswordStoreTest, TheOldBase64FormIsStillRead) {
  struct Case {
    std::string stored;
    std::string clear;
  };
  // Stored text without the prefix is decoded as Base64 where that works and otherwise taken as it
  // is, as plain*text shows.
  const Case cases[] = {
      {base::EncodeBase64("Yf#2026pass"), "Yf#2026pass"},
      {base::EncodeBase64("中文密码"), "中文密码"},
      {"plain*text", "plain*text"},
  };
  for (const Case& c : cases) {
    std::string opened;
    EXPECT_TRUE(OpenPassword(c.stored, &opened));
    EXPECT_EQ(opened, c.clear);
    EXPECT_FALSE(IsSealedPassword(c.stored));
  }
}

TEST_F(PasswordStoreTest, ABrokenKeyFileIsNotOverwritten) {
  fs::create_directories(PasswordKeyFile().parent_path());
  // A key file of the wrong size makes sealing fail with a message, and the file is left
  // unchanged.
  test::WriteFile(PasswordKeyFile(), "short");
  std::string stored, error;
  EXPECT_FALSE(SealPassword("a", &stored, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(test::ReadFile(PasswordKeyFile()), "short");
}

}  // namespace
}  // namespace mbtq::bureau
