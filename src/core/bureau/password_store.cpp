/*
 * Seals stored enterprise passwords with AES-256-GCM under a per-user 32-byte key file. The stored
 * form is "$gcm1$" plus Base64 of nonce, ciphertext and tag. The column name is bound as
 * associated data, so a sealed text only opens under that label. The key is read or created under
 * one process-wide mutex, and only sealing creates it. Opening also accepts the unprefixed form:
 * Base64 of ANSI text, or the text itself.
 */
#include "core/bureau/password_store.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <mutex>

#include "core/base/base64.h"
#include "core/base/codepage.h"
#include "core/platform/paths.h"

namespace mbtq::bureau {
namespace {

constexpr std::string_view kPrefix = "$gcm1$";  // "$" is outside Base64, so forms never mix
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr std::string_view kAad = "dj_qyxx.sbmm";

using Key = std::array<unsigned char, kKeySize>;

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

bool ReadKey(const std::filesystem::path& file, Key* key) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // Any group or other permission bits on an existing key file are cleared to 0600.
  if (fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) fchmod(fd, 0600);
  ssize_t n = ::read(fd, key->data(), key->size());
  unsigned char extra = 0;
  // The key must be exactly 32 bytes: a short read or any extra byte rejects the file.
  bool longer = ::read(fd, &extra, 1) > 0;
  ::close(fd);
  return n == static_cast<ssize_t>(key->size()) && !longer;
}

bool MakeKey(const std::filesystem::path& file, Key* key, std::string* error) {
  if (!platform::EnsurePerUserDir(error)) return false;
  if (RAND_bytes(key->data(), static_cast<int>(key->size())) != 1) {
    *error = "no random bytes for the password key";
    return false;
  }
  // O_EXCL lets only one creator write the file. A loser returns false with no error text, so
  // LoadKey's second read picks up the other key.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;  // made meanwhile, or not writable: the caller reads again
  bool ok = ::write(fd, key->data(), key->size()) == static_cast<ssize_t>(key->size());
  ok = ::close(fd) == 0 && ok;
  // A partly written file is removed so it does not block a later O_EXCL create.
  if (!ok) {
    ::unlink(file.c_str());
    *error = "cannot write " + file.string();
  }
  return ok;
}

bool LoadKey(bool create, Key* key, std::string* error) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const std::filesystem::path file = PasswordKeyFile();
  if (ReadKey(file, key)) return true;
  if (create && MakeKey(file, key, error)) return true;
  // Read again after a failed create; this covers a key made meanwhile by another process.
  if (ReadKey(file, key)) return true;
  if (error->empty()) *error = "the password key " + file.string() + " cannot be read";
  return false;
}

}  // namespace

std::filesystem::path PasswordKeyFile() { return platform::PerUserDir() / "sbmm.key"; }

bool IsSealedPassword(std::string_view stored) { return stored.starts_with(kPrefix); }

bool SealPassword(std::string_view clear, std::string* stored, std::string* error) {
  std::string why;
  Key key{};
  if (!LoadKey(true, &key, &why)) {
    *error = why;
    return false;
  }
  // Example: an 8-byte password makes 12+8+16 = 36 bytes, which is 48 Base64 characters, or 54
  // with the prefix.
  std::string out(kNonceSize + clear.size() + kTagSize, '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  Ctx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // A fresh random nonce is drawn on each call, so the same password seals to different texts. GCM
  // output matches the input length, so Final writes nothing and the tag goes right after the
  // ciphertext.
  bool ok = ctx && RAND_bytes(bytes, kNonceSize) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &len,
                              reinterpret_cast<const unsigned char*>(kAad.data()),
                              static_cast<int>(kAad.size())) == 1 &&
            EVP_EncryptUpdate(ctx.get(), bytes + kNonceSize, &len,
                              reinterpret_cast<const unsigned char*>(clear.data()),
                              static_cast<int>(clear.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), bytes + kNonceSize + len, &len) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                                bytes + kNonceSize + clear.size()) == 1;
  if (!ok) {
    *error = "the password could not be sealed";
    return false;
  }
  *stored = std::string(kPrefix) + base::Base64Encode(out);
  return true;
}

bool OpenPassword(std::string_view stored, std::string* clear) {
  clear->clear();
  // The unprefixed form always succeeds: it is decoded and converted from ANSI when it is Base64,
  // and taken as is otherwise.
  if (!IsSealedPassword(stored)) {
    std::string ansi;
    *clear = base::Base64Decode(stored, &ansi) ? base::FromAnsi(ansi) : std::string(stored);
    return true;
  }
  std::string raw;
  if (!base::Base64Decode(stored.substr(kPrefix.size()), &raw) ||
      raw.size() < kNonceSize + kTagSize) {
    return false;
  }
  std::string why;
  Key key{};
  // No key is created here, since a new key could not open an existing seal.
  if (!LoadKey(false, &key, &why)) return false;
  auto* bytes = reinterpret_cast<unsigned char*>(raw.data());
  const size_t size = raw.size() - kNonceSize - kTagSize;
  std::string out(size, '\0');
  Ctx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len,
                        reinterpret_cast<const unsigned char*>(kAad.data()),
                        static_cast<int>(kAad.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                        bytes + kNonceSize, static_cast<int>(size)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytes + kNonceSize + size) ==
          1 &&
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &len) == 1;
  // A wrong key, altered bytes or a different label fail the tag check in DecryptFinal, and clear
  // then stays empty.
  if (!ok) return false;
  *clear = std::move(out);
  return true;
}

}  // namespace mbtq::bureau
