/*
 * Reads file times with statx and finds the version text that MBTQ_EMBED_FILE_VERSION places in a
 * file. FileVersionText scans the file in 1 MiB chunks for the marker and keeps a short tail of
 * each chunk, so a marker split across chunks is still matched. It hands the bytes after each hit
 * to ParseVersion, and the first hit that parses gives the result.
 */
#include "core/platform/file_info.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>

#include "core/platform/file_version.h"

namespace mbtq::platform {
namespace {

using Clock = std::chrono::system_clock;

// Seconds and nanoseconds are summed, then cast to the clock's duration: tv_sec 10 with tv_nsec
// 500000000 becomes 10.5 s after the epoch.
Clock::time_point ToTimePoint(const struct statx_timestamp& stamp) {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
      std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
}

constexpr std::string_view kMarker = MBTQ_FILE_VERSION_MARKER;
// "65535.65535.65535.65535" plus its NUL.
constexpr size_t kMaxVersionLength = 24;

// Four dot-separated numbers ending in NUL, as the embedding macro writes them.
std::optional<std::array<unsigned, 4>> ParseVersion(std::string_view text) {
  std::array<unsigned, 4> parts{};
  size_t at = 0;
  for (size_t part = 0; part < parts.size(); ++part) {
    size_t digits = 0;
    unsigned value = 0;
    // At most five digits are read per part, so the value stays at or below 99999 before the 65535
    // check and cannot overflow.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 5) {
      value = value * 10 + static_cast<unsigned>(text[at] - '0');
      ++at;
      ++digits;
    }
    // `at` at the end leaves no byte for the separator, so the text is rejected as cut short.
    if (digits == 0 || value > 65535 || at >= text.size()) return std::nullopt;
    parts[part] = value;
    char expected = part + 1 < parts.size() ? '.' : '\0';
    if (text[at++] != expected) return std::nullopt;
  }
  return parts;
}

}  // namespace

bool GetFileTimes(const std::filesystem::path& path, FileTimes* times) {
  struct statx info {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return false;
  // When the file system reports no birth time, the last status change is used instead.
  times->creation = ToTimePoint((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime);
  times->last_write = ToTimePoint(info.stx_mtime);
  times->last_access = ToTimePoint(info.stx_atime);
  return true;
}

std::string FileVersionText(const std::filesystem::path& path, bool short_form) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  // Chunks overlap by a marker and a version, so a match across a boundary is still seen.
  constexpr size_t kChunk = 1 << 20;
  const size_t keep = kMarker.size() + kMaxVersionLength;
  std::string buffer;
  std::string chunk(kChunk, '\0');
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    size_t got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    buffer.append(chunk, 0, got);
    // The stream turns false when a read delivered fewer bytes than asked, so no more data will
    // follow this chunk.
    const bool at_end = !in;
    for (size_t hit = buffer.find(kMarker); hit != std::string::npos;
         hit = buffer.find(kMarker, hit + 1)) {
      std::string_view rest = std::string_view(buffer).substr(hit + kMarker.size());
      // Fewer than 24 bytes after a hit in mid-file means the version may continue in the next
      // chunk. The trim below keeps this hit, as it lies within the last `keep` bytes.
      if (rest.size() < kMaxVersionLength && !at_end) break;  // finish it with the next chunk
      // At the end of the file `rest` may be shorter than 24. ParseVersion then fails when the NUL
      // is missing.
      if (auto v = ParseVersion(rest.substr(0, kMaxVersionLength))) {
        char text[32];
        if (short_form) {
          // The short form drops release and build: {11,0,9600,1} gives "11.0".
          std::snprintf(text, sizeof text, "%u.%u", (*v)[0], (*v)[1]);
        } else {
          std::snprintf(text, sizeof text, "%u.%u.%u.%u", (*v)[0], (*v)[1], (*v)[2], (*v)[3]);
        }
        return text;
      }
    }
    // Only the last `keep` bytes carry over, so the buffer never grows beyond one chunk plus that
    // tail.
    if (buffer.size() > keep) buffer.erase(0, buffer.size() - keep);
  }
  return {};
}

}  // namespace mbtq::platform
