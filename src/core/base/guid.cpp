#include "core/base/guid.h"

#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <random>

namespace mbtq::base {

std::string NewGuidText(bool compact) {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    // Only when OpenSSL cannot seed itself; a GUID must still be unique, not secret.
    std::random_device device;
    for (auto& b : bytes) b = static_cast<unsigned char>(device());
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(38);
  if (!compact) text.push_back('{');
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (!compact && (i == 4 || i == 6 || i == 8 || i == 10)) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  if (!compact) text.push_back('}');
  return text;
}

}  // namespace mbtq::base
