// The ZIP package of an .xlsx file: reading every entry into memory within limits that
// refuse hostile archives, and writing a package atomically.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mbtq::sheet {

struct PackageEntry {
  std::string name;  // "xl/workbook.xml"
  std::string data;
};

struct PackageLimits {
  size_t max_entries = 10000;
  uint64_t max_entry_size = 256ull << 20;
  uint64_t max_total_size = 1024ull << 20;
  // Beyond `ratio_floor` bytes in all, the unpacked size may be at most `max_ratio` times
  // the package size.
  uint64_t ratio_floor = 32ull << 20;
  double max_ratio = 200;
};

// Every file entry of the package; false with a clear error text for a file that is not a
// ZIP package, encrypted, truncated, too large, or names an entry outside the package.
bool ReadPackage(const std::filesystem::path& path, std::vector<PackageEntry>* entries,
                 std::string* error, const PackageLimits& limits = {});
bool ReadPackageMemory(const void* data, size_t size, std::vector<PackageEntry>* entries,
                       std::string* error, const PackageLimits& limits = {});

// Writes the entries as a ZIP package into a temporary file beside `path`, flushes it to
// disk and renames it over `path`; a failure leaves `path` as it was.
bool WritePackage(const std::filesystem::path& path, const std::vector<PackageEntry>& entries,
                  std::string* error);

}  // namespace mbtq::sheet
