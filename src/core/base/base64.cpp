/*
 * Encodes bytes as standard Base64 and decodes it back, through a table built at compile time that
 * maps each alphabet character to its six-bit value and every other byte to -1. Decoding gathers
 * sextets into groups of four, writes three bytes per full group, and turns a leftover group of
 * two or three sextets into one or two bytes. The text variants pass UTF-8 through the ANSI code
 * page: before encoding, and after decoding.
 */
#include "core/base/base64.h"

#include <array>
#include <cstdint>

#include "core/base/codepage.h"

namespace mbtq::base {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}

constexpr auto kDecode = MakeDecodeTable();

bool IsSkipped(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string text;
  // Four characters for each started group of three bytes, so five bytes reserve (5 + 2) / 3 * 4 =
  // 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16) |
                       (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    text.push_back(kAlphabet[(v >> 18) & 63]);
    text.push_back(kAlphabet[(v >> 12) & 63]);
    text.push_back(kAlphabet[(v >> 6) & 63]);
    text.push_back(kAlphabet[v & 63]);
  }
  // A tail of one byte gives two characters and "==", a tail of two gives three characters and
  // "="; for example "M" encodes to "TQ==".
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    text.push_back(kAlphabet[(v >> 18) & 63]);
    text.push_back(kAlphabet[(v >> 12) & 63]);
    text.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    text.push_back('=');
  }
  return text;
}

bool Base64Decode(std::string_view text, std::string* bytes) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t group = 0;
  int filled = 0;   // sextets in the current group
  int padding = 0;  // "=" seen; only more "=" and skipped characters may follow
  for (char c : text) {
    if (IsSkipped(c)) continue;
    if (c == '=') {
      // Padding may only complete a group of two or three sextets.
      if (filled + padding < 2 || filled + padding >= 4) return false;
      ++padding;
      continue;
    }
    // A data character after "=" means padding sat inside the text rather than at its end.
    if (padding > 0) return false;
    const int8_t value = kDecode[static_cast<unsigned char>(c)];
    if (value < 0) return false;
    group = (group << 6) | static_cast<uint32_t>(value);
    if (++filled == 4) {
      out.push_back(static_cast<char>((group >> 16) & 0xFF));
      out.push_back(static_cast<char>((group >> 8) & 0xFF));
      out.push_back(static_cast<char>(group & 0xFF));
      group = 0;
      filled = 0;
    }
  }
  // One leftover sextet carries only six bits, too few for a byte.
  if (filled == 1) return false;
  // Padding, when present, must complete the group: "TQ" and "TQ==" are accepted, "TQ=" is not.
  if (padding > 0 && filled + padding != 4) return false;
  // Two sextets hold 12 bits, whose top 8 are the byte; three hold 18 bits, whose top 16 are two
  // bytes.
  if (filled == 2) {
    out.push_back(static_cast<char>((group >> 4) & 0xFF));
  } else if (filled == 3) {
    out.push_back(static_cast<char>((group >> 10) & 0xFF));
    out.push_back(static_cast<char>((group >> 2) & 0xFF));
  }
  // `bytes` changes only on success, and a null pointer only validates the text.
  if (bytes) *bytes = std::move(out);
  return true;
}

std::string EncodeBase64(std::string_view utf8_text) { return Base64Encode(ToAnsi(utf8_text)); }

std::string DecodeBase64(std::string_view base64) {
  std::string bytes;
  // An invalid text and an empty one both give "".
  if (!Base64Decode(base64, &bytes)) return {};
  return FromAnsi(bytes);
}

}  // namespace mbtq::base
