/*
 * Checks an installation against manifest.sha256. Each nonblank line is parsed as a sha256sum
 * entry, its path is confined to the program folder, and the listed file is hashed with OpenSSL's
 * EVP interface and compared with the recorded digest. The first failure ends the check: it is
 * logged, and `message` names the file. A manifest that lists no file is rejected as well.
 */
#include "core/platform/integrity.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>

#include "core/base/log.h"

namespace mbtq::platform {
namespace fs = std::filesystem;
namespace {

struct Entry {
  std::string digest;  // lower case
  std::string path;    // as written, '/' separated
};

std::string Corrupt(std::string_view path) {
  return "程序文件已损坏或被修改：" + std::string(path) + "，请重新安装！";
}

// Accepts lower case only; ParseLine lowers each digit before asking.
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// One manifest line; false when it is not in sha256sum format.
bool ParseLine(std::string_view line, Entry* entry) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // 64 hex digits, a blank, the mode character and at least one path character make 67.
  if (line.size() < 67) return false;
  entry->digest.clear();
  for (char c : line.substr(0, 64)) {
    // Upper-case digits are stored lowered so they compare equal with FileSha256's lower-case
    // output.
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c + 32);
    if (!IsHex(c)) return false;
    entry->digest += c;
  }
  // Position 64 must be a blank; position 65 is a blank for text mode or '*' for binary mode.
  if (line[64] != ' ' || (line[65] != ' ' && line[65] != '*')) return false;
  std::string_view path = line.substr(66);
  // "./bin/app" is stored as "bin/app".
  if (path.starts_with("./")) path.remove_prefix(2);
  entry->path = std::string(path);
  return !entry->path.empty();
}

// Only plain relative paths below the program folder are accepted.
bool IsInside(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) {
    return false;
  }
  // Each path component is checked, so "a/../b" fails on its ".." part.
  for (const fs::path& part : fs::path(path)) {
    if (part == ".." || part == "." || part.empty()) return false;
  }
  return true;
}

}  // namespace

std::string FileSha256(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  // The context is freed by the unique_ptr on every return below.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return {};
  std::array<char, 1 << 16> buffer;
  while (in) {
    in.read(buffer.data(), buffer.size());
    // bad() is a read error. Reaching end of file only sets eof and fail, and the loop ends after
    // the last partial block is hashed.
    if (in.bad()) return {};
    // The last read can turn the stream false and still deliver bytes, so gcount is checked
    // instead of the stream state.
    if (in.gcount() > 0 &&
        EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(in.gcount())) != 1) {
      return {};
    }
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1) return {};
  // Each byte becomes two hex digits, high nibble first, so 32 digest bytes give 64 characters.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

bool VerifyInstallation(const fs::path& program_dir, std::string* message) {
  std::ifstream manifest(program_dir / kManifestName, std::ios::binary);
  if (!manifest) {
    *message = "程序文件清单缺失，请重新安装！";
    return false;
  }
  std::string line;
  int count = 0;
  while (std::getline(manifest, line)) {
    // Blank lines, including the lone CR left by CRLF files, are skipped and not counted.
    if (line.empty() || line == "\r") continue;
    Entry entry;
    if (!ParseLine(line, &entry)) {
      base::LogError("manifest line malformed: " + line);
      *message = Corrupt(kManifestName);
      return false;
    }
    if (!IsInside(entry.path)) {
      base::LogError("manifest path outside the program folder: " + entry.path);
      *message = Corrupt(entry.path);
      return false;
    }
    std::error_code ec;
    const fs::path file = program_dir / fs::path(entry.path);
    // Directories and missing files fail is_regular_file. An unreadable file hashes to "", which
    // never equals a 64-digit digest.
    if (!fs::is_regular_file(file, ec) || FileSha256(file) != entry.digest) {
      base::LogError("program file missing or changed: " + entry.path);
      *message = Corrupt(entry.path);
      return false;
    }
    ++count;
  }
  // A manifest with only blank lines would otherwise pass without checking anything.
  if (count == 0) {
    *message = Corrupt(kManifestName);
    return false;
  }
  return true;
}

}  // namespace mbtq::platform
