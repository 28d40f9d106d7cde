/*
 * Reads a ZIP-based workbook package wholly into memory as a list of name and byte entries, and
 * writes such a list back as a ZIP package through an atomic temporary file. ReadPackage checks
 * the file size, loads the whole file and hands it to ReadPackageMemory. That function screens the
 * leading bytes, then walks every libarchive header, refusing unsafe, duplicate, encrypted or
 * oversized entries while it streams each entry's data under the count, total and ratio limits.
 * WritePackage feeds the entries to a libarchive ZIP writer bound to the AtomicFile descriptor and
 * commits only when every step succeeded.
 */
#include "core/sheet/xlsx/xlsx_package.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>

#include "core/base/atomic_file.h"

#ifdef _WIN32
#include <io.h>
#else
#include <locale.h>
#include <unistd.h>
#endif

namespace mbtq::sheet {
namespace {

namespace fs = std::filesystem;

// Checked before the ZIP test, so a file starting with these bytes gets the
// encrypted-or-old-format message instead of the generic not-a-ZIP one.
constexpr unsigned char kCfbMagic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Cap on the file on disk, 512 MiB, checked by ReadPackage before reading; separate from the
// PackageLimits that apply to unpacked content.
constexpr uint64_t kMaxFileSize = 512ull << 20;

// libarchive converts entry names through the thread's locale; in the "C" locale every
// non-ASCII name fails. A UTF-8 locale for the duration of the call makes names readable
// without touching the process locale.
class Utf8Locale {
 public:
#ifndef _WIN32
  // Keeps the first locale the system can create; if none exists, the thread locale is left
  // untouched.
  Utf8Locale() {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      locale_ = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
      if (locale_) break;
    }
    // uselocale changes only the calling thread and returns the locale it replaces, which the
    // destructor restores.
    if (locale_) previous_ = uselocale(locale_);
  }
  ~Utf8Locale() {
    if (locale_) {
      // The old locale is restored before ours is freed, because a locale still in use by the
      // thread must not be freed.
      uselocale(previous_);
      freelocale(locale_);
    }
  }

 private:
  locale_t locale_ = static_cast<locale_t>(nullptr);
  locale_t previous_ = static_cast<locale_t>(nullptr);
#endif
};

// Frees the reader on every return path of ReadPackageMemory, including each early fail().
struct ReadHandle {
  archive* a = archive_read_new();
  ~ReadHandle() { archive_read_free(a); }
};

struct WriteHandle {
  archive* a = archive_write_new();
  ~WriteHandle() { archive_write_free(a); }
};

// "a/./b/../c" is refused rather than resolved: a package has no reason to hold such names.
bool SafeEntryName(std::string& name) {
  // Backslashes become slashes in place, so the caller stores and reports the normalized name and
  // "..\x" is caught by the segment check.
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.empty() || name[0] == '/' || name.find(':') != std::string::npos) return false;
  size_t start = 0;
  // The <= bound makes the segment after the last slash get checked too; "xl/../a" yields "xl",
  // then "..", and is refused, while empty segments from "a//b" pass.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string_view seg(name.data() + start, end - start);
    if (seg == ".." || seg == ".") return false;
    start = end + 1;
  }
  return true;
}

std::string PathText(const fs::path& p) {
  std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

}  // namespace

// Entries are cleared here and again by fail(), so a caller never sees a partial list.
bool ReadPackageMemory(const void* data, size_t size, std::vector<PackageEntry>* entries,
                       std::string* error, const PackageLimits& limits) {
  entries->clear();
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    entries->clear();
    return false;
  };
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (size >= sizeof kCfbMagic && std::memcmp(bytes, kCfbMagic, sizeof kCfbMagic) == 0)
    return fail("工作簿已加密（受密码保护）或为旧版 .xls 格式，无法打开");
  if (size < 4 || bytes[0] != 'P' || bytes[1] != 'K')
    return fail("不是有效的 .xlsx 文件（不是 ZIP 压缩包）");

  // Declared before the reader, so the archive is freed before the thread locale is restored.
  Utf8Locale utf8;
  ReadHandle h;
  archive_read_support_format_zip_seekable(h.a);
  if (archive_read_open_memory(h.a, data, size) != ARCHIVE_OK)
    return fail(std::string("无法打开 .xlsx 文件，文件可能已损坏或不完整：") +
                (archive_error_string(h.a) ? archive_error_string(h.a) : ""));
  // Holds names after SafeEntryName normalization, so "a\b" and "a/b" count as duplicates.
  std::set<std::string> names;
  uint64_t total = 0;
  archive_entry* entry = nullptr;
  std::string buffer;
  for (;;) {
    int rc = archive_read_next_header(h.a, &entry);
    if (rc == ARCHIVE_EOF) break;
    // ARCHIVE_WARN still delivers a usable header and is accepted; any other code ends the read.
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN)
      return fail(std::string(".xlsx 文件已损坏或不完整：") +
                  (archive_error_string(h.a) ? archive_error_string(h.a) : ""));
    const char* raw = archive_entry_pathname_utf8(entry);
    if (!raw) raw = archive_entry_pathname(entry);
    std::string name = raw ? raw : "";
    // Directories are skipped before the name checks, so they count toward neither the duplicate
    // set nor max_entries.
    if (archive_entry_filetype(entry) == AE_IFDIR || (!name.empty() && name.back() == '/'))
      continue;
    if (!SafeEntryName(name)) return fail("包内条目路径越界，拒绝打开：" + name);
    if (archive_entry_is_encrypted(entry)) return fail("工作簿已加密（受密码保护），无法打开");
    if (!names.insert(name).second) return fail("包内条目重复：" + name);
    // Checked after insertion: with max_entries = 10000, the 10001st distinct file entry fails.
    if (names.size() > limits.max_entries) return fail("包内条目过多，拒绝打开");
    if (archive_entry_size_is_set(entry) &&
        static_cast<uint64_t>(archive_entry_size(entry)) > limits.max_entry_size)
      return fail("包内条目过大，拒绝打开：" + name);

    PackageEntry out;
    out.name = name;
    // The size the entry claims, as far as the limits below could let it grow: one buffer
    // instead of a doubling series of copies.
    if (archive_entry_size_is_set(entry)) {
      // Capacity never exceeds what the ratio rule could let through: a 1 MiB package gives
      // allowed = max(32 MiB, 200 MiB) = 200 MiB, so a header claiming 250 MiB reserves 200 MiB.
      const uint64_t allowed = std::max<uint64_t>(
          limits.ratio_floor, static_cast<uint64_t>(limits.max_ratio * static_cast<double>(size)));
      out.data.reserve(static_cast<size_t>(
          std::min<uint64_t>(static_cast<uint64_t>(archive_entry_size(entry)), allowed)));
    }
    char chunk[65536];
    for (;;) {
      la_ssize_t n = archive_read_data(h.a, chunk, sizeof chunk);
      if (n == 0) break;
      if (n < 0)
        return fail(".xlsx 文件已损坏或不完整：" + name + "：" +
                    (archive_error_string(h.a) ? archive_error_string(h.a) : ""));
      total += static_cast<uint64_t>(n);
      // The declared size can lie or be absent, so the bytes actually read are checked before each
      // append.
      if (out.data.size() + static_cast<size_t>(n) > limits.max_entry_size)
        return fail("包内条目过大，拒绝打开：" + name);
      if (total > limits.max_total_size) return fail("解压后的内容过大，拒绝打开");
      // The ratio counts only past ratio_floor: with the defaults, a 100 KiB package may unpack to
      // 32 MiB and fails just beyond that, and a 1 MiB package fails above 200 MiB.
      if (total > limits.ratio_floor && static_cast<double>(total) > limits.max_ratio * size)
        return fail("压缩比异常（疑似压缩炸弹），拒绝打开");
      out.data.append(chunk, static_cast<size_t>(n));
    }
    entries->push_back(std::move(out));
  }
  return true;
}

bool ReadPackage(const fs::path& path, std::vector<PackageEntry>* entries, std::string* error,
                 const PackageLimits& limits) {
  entries->clear();
  std::error_code ec;
  uint64_t size = fs::file_size(path, ec);
  if (ec) {
    if (error) *error = "无法打开文件 " + PathText(path) + "：" + ec.message();
    return false;
  }
  if (size > kMaxFileSize) {
    if (error) *error = "文件过大，拒绝打开：" + PathText(path);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::string data(static_cast<size_t>(size), '\0');
  // A short read fails here as well, so a file that shrank after file_size() is reported as
  // unreadable rather than parsed with trailing zero bytes.
  if (!in || !in.read(data.data(), static_cast<std::streamsize>(size))) {
    if (error) *error = "无法读取文件 " + PathText(path);
    return false;
  }
  return ReadPackageMemory(data.data(), data.size(), entries, error, limits);
}

bool WritePackage(const fs::path& path, const std::vector<PackageEntry>& entries,
                  std::string* error) {
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return false;
  };
  // dir serves only the error text; an empty parent means the current folder.
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  // A private temporary in the target folder, so the final rename stays on one disk.
  base::AtomicFile file(path);
  if (!file.ok()) return fail("无法在目标文件夹中创建临时文件：" + PathText(dir));
  const int fd = file.fd();

  // ok and why keep the first failure; later writes are skipped, but the archive is still closed
  // and freed.
  bool ok = true;
  std::string why;
  {
    // Scoped so that the writer is closed and freed, and the locale restored, before Commit
    // renames the file.
    Utf8Locale utf8;
    WriteHandle h;
    archive_write_set_format_zip(h.a);
    archive_write_set_options(h.a, "zip:hdrcharset=UTF-8");
    // Fast deflate: saving is interactive, and the package is only ~25% larger than at 6.
    archive_write_set_options(h.a, "zip:compression-level=1");
    // Stops libarchive from padding the last block, so the file holds exactly the ZIP data.
    archive_write_set_bytes_in_last_block(h.a, 1);
    if (archive_write_open_fd(h.a, fd) != ARCHIVE_OK) {
      ok = false;
      why = archive_error_string(h.a) ? archive_error_string(h.a) : "";
    }
    // A fixed entry time, as spreadsheet programs write, keeps equal workbooks byte-identical.
    const time_t kEntryTime = 315619200;  // 1980-01-02: valid as a ZIP time in every time zone
    for (const PackageEntry& e : entries) {
      if (!ok) break;
      archive_entry* entry = archive_entry_new();
      archive_entry_set_pathname_utf8(entry, e.name.c_str());
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_perm(entry, 0644);
      archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
      archive_entry_set_mtime(entry, kEntryTime, 0);
      // An empty entry gets a header only; a short data write counts as a failure.
      if (archive_write_header(h.a, entry) != ARCHIVE_OK ||
          (!e.data.empty() && archive_write_data(h.a, e.data.data(), e.data.size()) !=
                                  static_cast<la_ssize_t>(e.data.size()))) {
        ok = false;
        why = archive_error_string(h.a) ? archive_error_string(h.a) : "";
      }
      archive_entry_free(entry);
    }
    // Close writes the rest of the archive; its error is recorded only if nothing failed earlier,
    // so the first error text survives.
    if (archive_write_close(h.a) != ARCHIVE_OK && ok) {
      ok = false;
      why = archive_error_string(h.a) ? archive_error_string(h.a) : "";
    }
  }
  // Commit runs only after a successful close, so the target is replaced only by a complete
  // archive.
  if (ok && !file.Commit()) {
    ok = false;
    why = file.reason();
  }
  if (!ok) {
    // Discard drops the temporary; the target keeps its old content.
    file.Discard();
    return fail("无法保存工作簿 " + PathText(path) + "：" + why);
  }
  return true;
}

}  // namespace mbtq::sheet
