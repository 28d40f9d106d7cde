// The client's password encryptor: RSA-OAEP (SHA-256) with the bureau's public key, read from
// a PEM file in this library's folder, returned as Base64 text.
#include <dlfcn.h>
#include <iconv.h>
#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {
namespace fs = std::filesystem;

// The settings file and the fallback key name, both looked up in this library's own folder, not
// the process's working folder.
constexpr char kSettingsFile[] = "tvpz.pz";
constexpr char kDefaultKeyFile[] = "rsa_public.pem";

// Any object of this library tells dladdr where the library lives.
const char kAnchor = 0;

// dladdr finds the shared object that contains kAnchor; on failure the empty path makes later
// lookups relative to the current folder.
fs::path LibraryDir() {
  Dl_info info{};
  if (dladdr(&kAnchor, &info) == 0 || !info.dli_fname) return {};
  return fs::path(info.dli_fname).parent_path();
}

// A missing or unreadable file gives an empty string, which callers treat as absent.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Strips spaces and tabs on both ends and a trailing carriage return, so lines of a CRLF file
// compare cleanly.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Folds only A to Z, so bytes of ANSI text compare as they are.
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The settings keys of section "config" this library needs, raw (ANSI) values.
struct Settings {
  // Empty means no usable RsaPublicKeyFile entry, which selects kDefaultKeyFile.
  std::string key_file;
  std::string code_page = "GBK";
};

// A minimal INI reader: a header line switches the current section, and only key=value lines under
// a section named config in any case are used; a later duplicate key overwrites an earlier one.
Settings ReadSettings(const fs::path& file) {
  Settings settings;
  std::istringstream lines(ReadAll(file));
  std::string section;
  for (std::string line; std::getline(lines, line);) {
    std::string_view text = Trim(line);
    // A UTF-8 byte order mark is dropped so a first-line section header still starts with a
    // bracket.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.starts_with('[')) {
      // Example: "[ Config ]" gives "Config". Without a closing bracket find returns npos and the
      // whole rest of the line becomes the section name.
      section = std::string(Trim(text.substr(1, text.find(']') - 1)));
      continue;
    }
    size_t equals = text.find('=');
    if (!SameNoCase(section, "config") || equals == std::string_view::npos) continue;
    std::string_view key = Trim(text.substr(0, equals));
    std::string_view value = Trim(text.substr(equals + 1));
    if (SameNoCase(key, "RsaPublicKeyFile")) settings.key_file = value;
    if (SameNoCase(key, "AnsiCodePage") && !value.empty()) settings.code_page = value;
  }
  return settings;
}

// The settings file is ANSI; file names on disk are UTF-8.
std::string AnsiToUtf8(const std::string& text, const std::string& code_page) {
  // Pure ASCII is the same in both encodings, so iconv is skipped.
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  if (ascii) return text;
  iconv_t cd = iconv_open("UTF-8", code_page.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  // Room for three UTF-8 bytes per input byte plus a little slack; a two-byte GBK character needs
  // at most three.
  std::string out(text.size() * 3 + 4, '\0');
  char* in_ptr = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* out_ptr = out.data();
  size_t out_left = out.size();
  size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  // Any conversion error, including an unknown code page, falls back to the raw bytes.
  if (rc == static_cast<size_t>(-1)) return text;
  out.resize(out.size() - out_left);
  return out;
}

fs::path PublicKeyPath() {
  const fs::path dir = LibraryDir();
  Settings settings = ReadSettings(dir / kSettingsFile);
  std::string name = settings.key_file.empty() ? std::string(kDefaultKeyFile)
                                               : AnsiToUtf8(settings.key_file, settings.code_page);
  return dir / name;
}

// These deleters let unique_ptr release the OpenSSL objects on every early return.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct DecoderFree {
  void operator()(OSSL_DECODER_CTX* ctx) const { OSSL_DECODER_CTX_free(ctx); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// Accepts both "PUBLIC KEY" and "RSA PUBLIC KEY" PEM blocks.
Key LoadPublicKey(const fs::path& path) {
  std::string pem = ReadAll(path);
  if (pem.empty()) return nullptr;
  EVP_PKEY* key = nullptr;
  // The decoder is limited to PEM input, RSA keys and their public part; it writes into key only
  // when decoding succeeds.
  std::unique_ptr<OSSL_DECODER_CTX, DecoderFree> decoder(OSSL_DECODER_CTX_new_for_pkey(
      &key, "PEM", nullptr, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr));
  if (!decoder) return nullptr;
  const unsigned char* data = reinterpret_cast<const unsigned char*>(pem.data());
  size_t length = pem.size();
  if (OSSL_DECODER_from_data(decoder.get(), &data, &length) != 1) return nullptr;
  return Key(key);
}

std::string Encrypt(EVP_PKEY* key, std::string_view plain) {
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  // Both OAEP digests, label and MGF1, are SHA-256; any failed setup step yields empty text.
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
      EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) != 1 ||
      EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) != 1) {
    return {};
  }
  const auto* in = reinterpret_cast<const unsigned char*>(plain.data());
  size_t size = 0;
  // The first call, with a null buffer, only reports the ciphertext size; the second encrypts, and
  // a password too long for the key fails here and yields empty text.
  if (EVP_PKEY_encrypt(ctx.get(), nullptr, &size, in, plain.size()) != 1) return {};
  std::vector<unsigned char> cipher(size);
  if (EVP_PKEY_encrypt(ctx.get(), cipher.data(), &size, in, plain.size()) != 1) return {};
  // Base64 length: 256 cipher bytes give 4 * ((256 + 2) / 3) = 344 characters, plus one for the
  // terminating NUL that EVP_EncodeBlock writes.
  std::string text(4 * ((size + 2) / 3) + 1, '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), cipher.data(),
                                static_cast<int>(size));
  if (written <= 0) return {};
  text.resize(static_cast<size_t>(written));
  return text;
}

}  // namespace

// Contract of the client: (password in ANSI, an unused empty text, out: result length).
// The result stays valid until the next call on the same thread; a length of 0 means failure.
extern "C" __attribute__((visibility("default"))) const char* RSA_public_encode_pwd(
    const char* password_ansi, const char* /*unused*/, int* length) {
  // thread_local keeps the returned pointer valid after return; clearing it first makes every
  // failure return an empty string of length 0.
  thread_local std::string result;
  result.clear();
  try {
    if (password_ansi) {
      if (Key key = LoadPublicKey(PublicKeyPath())) {
        result = Encrypt(key.get(), password_ansi);
      }
    }
  } catch (const std::exception&) {
    result.clear();
  }
  // A null length is allowed; the caller then has only the string.
  if (length) *length = static_cast<int>(result.size());
  return result.c_str();
}
