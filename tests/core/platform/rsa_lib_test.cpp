// The password encryptor as the client uses it: loaded through the library loader, checked by
// decrypting with the demo private key the build made.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <memory>

#include "core/base/codepage.h"
#include "core/platform/library_loader.h"
#include "temp_dir.h"

namespace mbtq::platform {
namespace {
namespace fs = std::filesystem;

using EncodeFn = const char*(const char*, const char*, int*);

// The built distribution folder; the demo keys live in "bureau-keys" next to it.
const fs::path kDist = MBTQ_DIST;
const fs::path kPrivateKey = kDist.parent_path() / "bureau-keys" / "rsa_private.pem";

// EVP_DecodeBlock writes 3 bytes for every 4 characters and ignores "=" padding, so the padding is
// counted and trimmed afterwards. For 344 characters it gives 258 bytes, and with "==" at the end
// that becomes 256 bytes, one 2048-bit block.
std::string DecodeBase64(const std::string& text) {
  std::string bytes(text.size(), '\0');
  int size = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                             reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<int>(text.size()));
  // A negative size means the text was not valid Base64; the empty result then fails decryption.
  if (size < 0) return {};
  size_t padding = 0;
  // Base64 ends in at most two "=" characters, so no more than two are counted.
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
    ++padding;
  }
  bytes.resize(static_cast<size_t>(size) - padding);
  return bytes;
}

// What the bureau does with the text it receives.
std::string Decrypt(const std::string& base64) {
  // Without the key file the function returns a marker string that can never equal a password, so
  // the comparison fails visibly.
  FILE* file = std::fopen(kPrivateKey.c_str(), "r");
  if (!file) return "<no private key>";
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      PEM_read_PrivateKey(file, nullptr, nullptr, nullptr), EVP_PKEY_free);
  std::fclose(file);
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
      EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr), EVP_PKEY_CTX_free);
  // The padding and both digests must match the encryptor, OAEP with SHA-256 for the label hash
  // and for MGF1, or decryption fails.
  if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
      EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) != 1 ||
      EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) != 1) {
    return "<decrypt setup failed>";
  }
  const std::string cipher = DecodeBase64(base64);
  const auto* in = reinterpret_cast<const unsigned char*>(cipher.data());
  size_t size = 0;
  // The first call, with a null output, only asks for an upper bound on the plaintext size.
  if (EVP_PKEY_decrypt(ctx.get(), nullptr, &size, in, cipher.size()) != 1) return "<failed>";
  std::string plain(size, '\0');
  if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &size, in,
                       cipher.size()) != 1) {
    return "<failed>";
  }
  // The second call stores the real plaintext length in size, which can be smaller than the bound,
  // so the string is shrunk to it.
  plain.resize(size);
  return plain;
}

class RsaLibTest : public ::testing::Test {
 protected:
  // The libraries bound during a test are unloaded so that the next test loads a fresh copy,
  // including one from another folder.
  void TearDown() override { FreeLibraries(); }

  // Records a non-fatal failure with the loader's error text when the symbol cannot be bound, and
  // then returns null for the caller's ASSERT.
  EncodeFn* Bind(const fs::path& library) {
    EncodeFn* encode = nullptr;
    std::string error;
    EXPECT_TRUE(BindLibraryProc(&encode, library, "RSA_public_encode_pwd", &error)) << error;
    return encode;
  }
  // A private program folder with its own copy of the library.
  fs::path CopyLibrary() {
    // The copy keeps the platform file name, libRSA_lib.so.
    fs::copy_file(kDist / "libRSA_lib.so", temp_ / "libRSA_lib.so");
    // It returns the Windows-style name the client passes, and binding it has to find the copied
    // .so in the same folder, which the test asserts.
    return temp_ / "RSA_lib.dll";
  }

  test::TempDir temp_;
};

TEST_F(RsaLibTest, BureauDecryptsThePasswordBytes) {
  EncodeFn* encode = Bind(kDist / "RSA_lib.dll");
  ASSERT_NE(encode, nullptr);
  // The cases are a password with non-ASCII characters in the ANSI code page, one character, an
  // empty password, and 190 bytes. 190 is the most that fits in one 2048-bit OAEP-SHA-256 block:
  // 256 − 2·32 − 2.
  const std::string passwords[] = {base::ToAnsi("密码Ab1"), "a", "", std::string(190, 'x')};
  for (const std::string& password : passwords) {
    int length = -1;
    const std::string text = encode(password.c_str(), "", &length);
    // Even the empty password must give a positive length and a full block of text.
    ASSERT_GT(length, 0) << password;
    EXPECT_EQ(static_cast<size_t>(length), text.size());
    EXPECT_EQ(text.size(), 344u);  // a 2048-bit block in Base64
    EXPECT_EQ(
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
        std::string::npos);
    EXPECT_EQ(Decrypt(text), password);
  }
}

TEST_F(RsaLibTest, EachCallIsFreshlyPadded) {
  EncodeFn* encode = Bind(kDist / "RSA_lib.dll");
  ASSERT_NE(encode, nullptr);
  const std::string password = base::ToAnsi("密码Ab1");
  int length = 0;
  const std::string first = encode(password.c_str(), "", &length);
  const std::string second = encode(password.c_str(), "", &length);
  // OAEP padding is random, so encrypting the same password twice must give different texts that
  // both decrypt to it.
  EXPECT_NE(first, second);
  EXPECT_EQ(Decrypt(first), password);
  EXPECT_EQ(Decrypt(second), password);
}

// Each failure must report a length of at most 0 and an empty string. The library is copied first
// so that the key and settings files sit beside it.
TEST_F(RsaLibTest, FailsWithLengthZero) {
  EncodeFn* encode = Bind(CopyLibrary());
  ASSERT_NE(encode, nullptr);
  struct Case {
    const char* what;
    std::string settings;
    std::string key_file;
    std::string key_text;
    std::string password;
  } cases[] = {
      {"no key file", "", "", "", "secret"},
      {"setting names a missing file", "[config]\r\nRsaPublicKeyFile=gone.pem\r\n",
       "rsa_public.pem", test::ReadFile(kDist / "rsa_public.pem"), "secret"},
      {"not a key", "", "rsa_public.pem", "-----BEGIN PUBLIC KEY-----\nAAAA\n", "secret"},
      {"too long for one block", "", "rsa_public.pem", test::ReadFile(kDist / "rsa_public.pem"),
       std::string(191, 'x')},
  };
  for (const Case& c : cases) {
    // Both files are removed before each case, so that a case sees only what it writes itself.
    fs::remove(temp_ / "tvpz.pz");
    fs::remove(temp_ / "rsa_public.pem");
    if (!c.settings.empty()) test::WriteFile(temp_ / "tvpz.pz", c.settings);
    if (!c.key_file.empty()) test::WriteFile(temp_ / c.key_file, c.key_text);
    // Length starts at 1 so the check shows that the library wrote a failure value into it.
    int length = 1;
    const char* text = encode(c.password.c_str(), "", &length);
    EXPECT_LE(length, 0) << c.what;
    EXPECT_STREQ(text, "") << c.what;
  }
}

TEST_F(RsaLibTest, KeyFileComesFromTheSettings) {
  EncodeFn* encode = Bind(CopyLibrary());
  ASSERT_NE(encode, nullptr);
  // The key name is looked up only in the [config] section. The section name and the key name are
  // matched regardless of case, and spaces around the key and the value are trimmed. The entry
  // under [other] must be ignored, and clearCache shows that other keys may come first.
  test::WriteFile(temp_ / "tvpz.pz",
                  base::ToAnsi("[other]\r\nRsaPublicKeyFile=wrong.pem\r\n[CONFIG]\r\n"
                               "clearCache=true\r\n rsapublickeyfile = 税局公钥.pem \r\n"));
  // The key is placed only under the name from the settings, so success proves that the settings
  // were read.
  fs::copy_file(kDist / "rsa_public.pem", temp_ / "税局公钥.pem");
  int length = 0;
  const std::string text = encode("secret", "", &length);
  ASSERT_GT(length, 0);
  EXPECT_EQ(Decrypt(text), "secret");
}

}  // namespace
}  // namespace mbtq::platform
