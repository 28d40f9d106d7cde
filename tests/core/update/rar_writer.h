// Stored (uncompressed) RAR 4 and RAR 5 archives for the updater tests: no RAR packer is
// available, and stored entries are all a reader needs to prove it unpacks RAR packages.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mbtq::test {

struct RarEntry {
  std::string name;  // '/' separated, UTF-8
  std::string data;
  bool folder = false;
};

namespace rar_detail {

inline uint32_t Crc(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}
inline void Le(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}
inline void Vint(std::string& out, uint64_t value) {
  do {
    uint8_t byte = value & 0x7f;
    value >>= 7;
    if (value) byte |= 0x80;
    out += static_cast<char>(byte);
  } while (value);
}

// RAR 4 block: CRC16 (low half of CRC-32 of the rest), type, flags, size, then `rest`.
inline std::string Block4(uint8_t type, uint16_t flags, const std::string& rest) {
  std::string body;
  body += static_cast<char>(type);
  Le(body, flags, 2);
  Le(body, 7 + rest.size(), 2);
  body += rest;
  std::string out;
  Le(out, Crc(body) & 0xffff, 2);
  return out + body;
}

// RAR 5 header: CRC-32, size, then the fields from the type on.
inline std::string Block5(const std::string& fields) {
  std::string sized;
  Vint(sized, fields.size());
  sized += fields;
  std::string out;
  Le(out, Crc(sized), 4);
  return out + sized;
}

}  // namespace rar_detail

inline std::string Rar4(const std::vector<RarEntry>& entries) {
  using namespace rar_detail;
  std::string out("Rar!\x1a\x07\x00", 7);
  out += Block4(0x73, 0, std::string(6, '\0'));
  for (const RarEntry& e : entries) {
    std::string name = e.name;
    for (char& c : name) {
      if (c == '/') c = '\\';
    }
    std::string rest;
    Le(rest, e.data.size(), 4);     // packed size
    Le(rest, e.data.size(), 4);     // unpacked size
    rest += '\x03';                 // Unix
    Le(rest, Crc(e.data), 4);       // file CRC
    Le(rest, 0x5a210000, 4);        // DOS time
    rest += static_cast<char>(29);  // version 2.9
    rest += '\x30';                 // stored
    Le(rest, name.size(), 2);
    Le(rest, e.folder ? 040755 : 0100644, 4);
    rest += name;
    const uint16_t flags = 0x8000 | (e.folder ? 0x00e0 : 0);
    out += Block4(0x74, flags, rest);
    out += e.data;
  }
  out += Block4(0x7b, 0x4000, "");
  return out;
}

inline std::string Rar5(const std::vector<RarEntry>& entries) {
  using namespace rar_detail;
  std::string out("Rar!\x1a\x07\x01\x00", 8);
  std::string main;
  Vint(main, 1);  // main archive header
  Vint(main, 0);  // header flags
  Vint(main, 0);  // archive flags
  out += Block5(main);
  for (const RarEntry& e : entries) {
    std::string h;
    Vint(h, 2);                     // file header
    Vint(h, 0x2);                   // a data area follows (also for folders: 0 bytes)
    Vint(h, e.data.size());         // data size
    Vint(h, e.folder ? 0x1 : 0x4);  // folder, or a data CRC is present
    Vint(h, e.data.size());         // unpacked size
    Vint(h, e.folder ? 040755 : 0100644);
    if (!e.folder) Le(h, Crc(e.data), 4);
    Vint(h, 0);  // stored, version 0
    Vint(h, 1);  // Unix
    Vint(h, e.name.size());
    h += e.name;
    out += Block5(h);
    out += e.data;
  }
  std::string end;
  Vint(end, 5);
  Vint(end, 0);
  Vint(end, 0);
  out += Block5(end);
  return out;
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace mbtq::test
