/*
 * Makes version 4 GUID text from random bytes drawn from OpenSSL, with std::random_device as
 * fallback. GuidText stamps the version and variant bits, then writes the bytes as hex.
 */
#include "core/base/guid.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

namespace mbtq::base {

namespace {

void RandomBytes(unsigned char* bytes, size_t count) {
  if (RAND_bytes(bytes, static_cast<int>(count)) != 1) {
    // Only when OpenSSL cannot seed itself; a GUID must still be unique, not secret.
    std::random_device device;
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(device());
  }
}

std::string GuidText(std::array<unsigned char, 16> bytes, bool compact) {
  // The high nibble of byte 6 becomes 4 and the top two bits of byte 8 become 10, so 6 of the 128
  // bits are fixed.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  // 32 hex digits, 4 dashes and 2 braces.
  text.reserve(38);
  if (!compact) text.push_back('{');
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 groups.
    if (!compact && (i == 4 || i == 6 || i == 8 || i == 10)) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  if (!compact) text.push_back('}');
  return text;
}

}  // namespace

std::string NewGuidText(bool compact) {
  std::array<unsigned char, 16> bytes{};
  RandomBytes(bytes.data(), bytes.size());
  return GuidText(bytes, compact);
}

std::vector<std::string> NewGuidTexts(size_t count, bool compact) {
  // Each GUID takes its own 16-byte slice of this one buffer.
  std::vector<unsigned char> pool(count * 16);
  RandomBytes(pool.data(), pool.size());
  std::vector<std::string> texts;
  texts.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    std::array<unsigned char, 16> bytes{};
    std::copy_n(pool.begin() + static_cast<std::ptrdiff_t>(i * 16), 16, bytes.begin());
    texts.push_back(GuidText(bytes, compact));
  }
  return texts;
}

}  // namespace mbtq::base
