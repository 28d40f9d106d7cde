// Small ZIP packages for the updater tests, written with libarchive.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

namespace mbtq::test {

struct PackEntry {
  std::string name;  // bytes as stored
  std::string data;
  int type = AE_IFREG;  // AE_IFDIR, AE_IFLNK
  int mode = 0644;
  std::string link;  // of a link entry
};

// False when libarchive refuses an entry. `utf8` sets the UTF-8 name flag.
inline bool WriteZip(const std::filesystem::path& file, const std::vector<PackEntry>& entries,
                     bool utf8 = true) {
  // UTF-8 names are converted through a UTF-8 locale; others go out as raw bytes.
  locale_t locale = newlocale(LC_CTYPE_MASK, utf8 ? "C.UTF-8" : "C", locale_t{});
  locale_t previous = uselocale(locale);
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  if (utf8) archive_write_set_options(a, "zip:hdrcharset=UTF-8");
  bool ok = archive_write_open_filename(a, file.c_str()) == ARCHIVE_OK;
  for (const PackEntry& e : entries) {
    if (!ok) break;
    archive_entry* entry = archive_entry_new();
    archive_entry_copy_pathname(entry, e.name.c_str());
    archive_entry_set_filetype(entry, static_cast<unsigned>(e.type));
    archive_entry_set_perm(entry, static_cast<mode_t>(e.mode));
    archive_entry_set_mtime(entry, 1700000000, 0);
    if (e.type == AE_IFLNK) archive_entry_copy_symlink(entry, e.link.c_str());
    if (e.type == AE_IFREG) archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
    ok = archive_write_header(a, entry) >= ARCHIVE_WARN;
    if (ok && e.type == AE_IFREG && !e.data.empty()) {
      ok = archive_write_data(a, e.data.data(), e.data.size()) ==
           static_cast<la_ssize_t>(e.data.size());
    }
    archive_entry_free(entry);
  }
  ok = archive_write_close(a) == ARCHIVE_OK && ok;
  archive_write_free(a);
  uselocale(previous);
  freelocale(locale);
  return ok;
}

}  // namespace mbtq::test
