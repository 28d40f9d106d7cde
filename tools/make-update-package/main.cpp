// make-update-package: packs a built program folder as an update package (ZIP): the program
// files under Files/ (without the clerk's data and settings) and the new updater at the root
// as Kestup_new. Prints the package's digests and size for the update offer.
#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Fixed entry times make the same program folder give the same package.
constexpr time_t kEntryTime = 1700000000;

// What belongs to the clerk or to the updater's own folder, never to a package's Files tree.
const std::set<std::string> kKeptTopLevel = {"tax_sb.db", "tvpz.pz",   "log4me.ini", "logs",
                                             "saved",     "RERIZEZIZ", "cache"};

struct Options {
  fs::path dist;
  std::string version;
  fs::path out;
};

// Reads argv from argv[1] as flag and value pairs, and fails on any flag other than the three it
// knows; for example "--dist build --version 2 --out p.zip" fills all three fields and returns
// true.
bool Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--dist") {
      o->dist = argv[i + 1];
    } else if (key == "--version") {
      o->version = argv[i + 1];
    } else if (key == "--out") {
      o->out = argv[i + 1];
    } else {
      return false;
    }
  }
  // A repeated flag keeps its last value, and the call succeeds only when all three flags are
  // given.
  return !o->dist.empty() && !o->version.empty() && !o->out.empty();
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Digests the whole byte string with the given algorithm and writes each digest byte as two
// lowercase hex digits, high half first (0xA3 gives "a3"), so MD5 gives 32 characters and SHA-256
// gives 64.
std::string Hex(const std::string& bytes, const EVP_MD* md) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EVP_Digest(bytes.data(), bytes.size(), out, &size, md, nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned i = 0; i < size; ++i) {
    text += kHex[out[i] >> 4];
    text += kHex[out[i] & 15];
  }
  return text;
}

// Writes one ZIP entry under `name`: a header alone for a folder, or a header and the file's whole
// contents read into memory. Permission bits come from the file on disk, but the time is always
// kEntryTime. On failure it prints libarchive's error and returns false.
bool Add(archive* zip, const std::string& name, const fs::path& file, bool folder) {
  archive_entry* entry = archive_entry_new();
  struct stat info {};
  stat(file.c_str(), &info);
  archive_entry_copy_pathname(entry, name.c_str());
  archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
  archive_entry_set_perm(entry, info.st_mode & 0777);
  archive_entry_set_mtime(entry, kEntryTime, 0);
  std::string bytes;
  if (!folder) {
    bytes = ReadAll(file);
    // The header carries the size, so it must be set before archive_write_header.
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
  }
  bool ok = archive_write_header(zip, entry) == ARCHIVE_OK;
  // An empty file gets only its header, because there is no data to write.
  if (ok && !bytes.empty()) {
    ok = archive_write_data(zip, bytes.data(), bytes.size()) ==
         static_cast<la_ssize_t>(bytes.size());
  }
  // The entry is freed whether or not the writes succeeded.
  archive_entry_free(entry);
  if (!ok)
    std::cerr << "make-update-package: " << name << ": " << archive_error_string(zip) << "\n";
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, &o)) {
    std::cerr << "usage: make-update-package --dist DIR --version V --out FILE.zip\n";
    return 2;
  }
  // libarchive converts entry names through the current locale, so a UTF-8 locale, together with
  // the hdrcharset option below, keeps non-ASCII file names intact.
  std::setlocale(LC_ALL, "C.UTF-8");
  // The updater is checked before anything is written. Its folder is in kKeptTopLevel, so it is
  // packed only once, at the root.
  const fs::path updater = o.dist / "RERIZEZIZ" / "Kestup";
  if (!fs::is_regular_file(updater)) {
    std::cerr << "make-update-package: " << updater << " is missing\n";
    return 1;
  }
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(o.dist); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path rel = fs::relative(it->path(), o.dist);
    // Only top-level names are matched, so a "logs" folder deeper in the tree is still packed; a
    // kept folder is not descended into.
    if (it.depth() == 0 && kKeptTopLevel.count(rel.string())) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    // A symlink to a file is packed as the file it points to, a symlink to a folder is left out,
    // and any other kind of entry is dropped.
    if (it->is_regular_file() || (it->is_directory() && !it->is_symlink())) files.push_back(rel);
  }
  // The sort gives a fixed entry order, and since a path sorts before its descendants ("a" before
  // "a/b"), each folder entry comes before its contents.
  std::sort(files.begin(), files.end());
  fs::create_directories(o.out.parent_path());
  // The package is written to FILE.zip.tmp and renamed only on success, so a failed run removes
  // the temporary file and never leaves a partial package at the output path.
  const fs::path temp = o.out.string() + ".tmp";
  archive* zip = archive_write_new();
  archive_write_set_format_zip(zip);
  archive_write_set_options(zip, "zip:hdrcharset=UTF-8");
  bool ok = archive_write_open_filename(zip, temp.c_str()) == ARCHIVE_OK;
  for (const fs::path& rel : files) {
    if (!ok) break;
    const fs::path full = o.dist / rel;
    const bool folder = fs::is_directory(full);
    // Entry names use forward slashes, and folder names end with '/'.
    ok = Add(zip, "Files/" + rel.generic_string() + (folder ? "/" : ""), full, folder);
  }
  // The updater goes last, and only if every Files entry succeeded.
  ok = ok && Add(zip, "Kestup_new", updater, false);
  // The close runs even after a failure so the archive is finished; its result is combined with
  // the earlier ones.
  ok = archive_write_close(zip) == ARCHIVE_OK && ok;
  archive_write_free(zip);
  if (!ok) {
    fs::remove(temp);
    return 1;
  }
  fs::rename(temp, o.out);
  // The digests and size are taken from the final file as read back from disk.
  const std::string bytes = ReadAll(o.out);
  std::cout << "package " << o.out.string() << "\nversion " << o.version << "\nmd5 "
            << Hex(bytes, EVP_md5()) << "\nsha256 " << Hex(bytes, EVP_sha256()) << "\nsize "
            << bytes.size() << "\n";
  return 0;
}
