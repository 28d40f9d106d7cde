#include "core/base/zip_folder.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>

#include "core/base/atomic_file.h"
#include "core/base/codepage.h"
#include "core/base/folder_merge.h"
#include "core/base/log.h"

namespace mbtq::base {
namespace fs = std::filesystem;
namespace {

std::mutex g_password_mutex;
std::string g_password = kDefaultBackupPassword;

// libarchive converts names through the thread's locale; a UTF-8 locale makes its multibyte
// names our UTF-8 names, whatever locale the process runs in.
class ScopedUtf8Locale {
 public:
  ScopedUtf8Locale() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
    if (utf8_) previous_ = uselocale(utf8_);
  }
  ~ScopedUtf8Locale() {
    if (!utf8_) return;
    uselocale(previous_);
    freelocale(utf8_);
  }
  ScopedUtf8Locale(const ScopedUtf8Locale&) = delete;
  ScopedUtf8Locale& operator=(const ScopedUtf8Locale&) = delete;

 private:
  locale_t utf8_;
  locale_t previous_ = LC_GLOBAL_LOCALE;
};

struct ReadCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryCloser {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using ReadArchive = std::unique_ptr<archive, ReadCloser>;
using WriteArchive = std::unique_ptr<archive, WriteCloser>;
using Entry = std::unique_ptr<archive_entry, EntryCloser>;

// Failures inside one operation; caught at the boundary and logged.
struct ZipError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string ArchiveText(archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "unknown archive error";
}

void Check(int rc, archive* a, std::string_view what) {
  if (rc < ARCHIVE_WARN) throw ZipError(std::string(what) + ": " + ArchiveText(a));
}

// A name for a file or folder beside `path` that nobody else uses.
fs::path UniqueSibling(const fs::path& path, std::string_view tag) {
  static std::atomic<unsigned> counter{0};
  return path.parent_path() / ("." + path.filename().string() + "." + std::string(tag) + "-" +
                               std::to_string(getpid()) + "-" + std::to_string(counter++));
}

// A relative path that stays below its base: no root, no drive, no "..".
bool IsSafeRelative(const fs::path& path) {
  if (path.empty() || path.has_root_path()) return false;
  const std::string first = path.begin()->string();
  if (first.size() >= 2 && first[1] == ':') return false;
  for (const fs::path& part : path) {
    if (part == "..") return false;
  }
  return true;
}

// ---- packing ----

void AddEntry(archive* zip, const fs::path& file, const std::string& name) {
  struct stat info {};
  if (lstat(file.c_str(), &info) != 0) throw ZipError("cannot stat " + file.string());
  Entry entry(archive_entry_new());
  archive_entry_copy_stat(entry.get(), &info);
  archive_entry_copy_pathname(entry.get(), name.c_str());
  if (S_ISDIR(info.st_mode)) {
    Check(archive_write_header(zip, entry.get()), zip, name);
    return;
  }
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ZipError("cannot open " + file.string());
  std::array<char, 1 << 16> buffer;
  try {
    Check(archive_write_header(zip, entry.get()), zip, name);
    for (ssize_t got; (got = read(fd, buffer.data(), buffer.size())) != 0;) {
      if (got < 0) throw ZipError("cannot read " + file.string());
      if (archive_write_data(zip, buffer.data(), static_cast<size_t>(got)) < 0) {
        throw ZipError(name + ": " + ArchiveText(zip));
      }
    }
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
}

// Folders recursively; only files and folders are stored, links are not followed.
void AddItem(archive* zip, const fs::path& root, const fs::path& item) {
  const fs::path path = root / item;
  fs::file_status status = fs::symlink_status(path);
  if (fs::is_regular_file(status)) {
    AddEntry(zip, path, item.generic_string());
    return;
  }
  if (!fs::is_directory(status)) throw ZipError("not a file or folder: " + path.string());
  AddEntry(zip, path, item.generic_string() + "/");
  for (auto it = fs::recursive_directory_iterator(path); it != fs::recursive_directory_iterator();
       ++it) {
    fs::file_status child = it->symlink_status();
    std::string name = (item / it->path().lexically_relative(path)).generic_string();
    if (fs::is_directory(child)) {
      AddEntry(zip, it->path(), name + "/");
    } else if (fs::is_regular_file(child)) {
      AddEntry(zip, it->path(), name);
    } else {
      LogDebug("ZipFolder skips " + it->path().string());
    }
  }
}

void Pack(const fs::path& zip_path, const fs::path& root, const std::vector<std::string>& items) {
  if (!fs::is_directory(root)) throw ZipError("no folder " + root.string());
  for (const std::string& item : items) {
    if (!IsSafeRelative(fs::path(item))) throw ZipError("item outside the root: " + item);
  }
  const std::string password = BackupPassword();
  // The archive holds the clerk's data under a password everybody knows: owner only. Made
  // before the writer, so a failing writer is freed while its descriptor is still open.
  AtomicFile file(zip_path, 0600);
  if (!file.ok()) throw ZipError(file.error());
  WriteArchive zip(archive_write_new());
  Check(archive_write_set_format_zip(zip.get()), zip.get(), "zip format");
  Check(archive_write_set_options(zip.get(), "zip:hdrcharset=UTF-8"), zip.get(), "charset");
  if (!password.empty()) {
    Check(archive_write_set_options(zip.get(), "zip:encryption=zipcrypt"), zip.get(), "cipher");
    Check(archive_write_set_passphrase(zip.get(), password.c_str()), zip.get(), "password");
  }
  Check(archive_write_open_fd(zip.get(), file.fd()), zip.get(), "open");
  for (const std::string& item : items) AddItem(zip.get(), root, fs::path(item));
  Check(archive_write_close(zip.get()), zip.get(), "close");
  if (!file.Commit()) throw ZipError(file.error());
}

// ---- unpacking ----

// Names with the UTF-8 flag, and those Info-ZIP writes in a UTF-8 locale, are UTF-8; names
// from Chinese Windows tools are in the ANSI code page, which valid UTF-8 rarely is.
std::string EntryText(const char* raw) {
  std::string text = raw ? raw : "";
  return IsValidUtf8(text) ? text : FromAnsi(text);
}

// The entry's name as a path below the target; throws when it would leave it.
fs::path CheckedName(const char* raw) {
  std::string name = EntryText(raw);
  if (name.empty()) throw ZipError("entry without a name");
  for (char& c : name) {
    if (c == '\\') c = '/';  // some Windows tools store backslashes
  }
  fs::path path = fs::path(name).lexically_normal();
  if (!IsSafeRelative(path)) throw ZipError("entry outside the target: " + name);
  return path;
}

// What an archive may unpack to: backups of saved reports are a few hundred MB at most and
// compress a few times; an archive that claims far more is a bomb, not a backup.
struct UnpackBudget {
  uint64_t bytes_left;
  size_t entries_left = kMaxEntries;

  static constexpr uint64_t kMaxBytes = 4ull << 30;
  static constexpr uint64_t kFreeBytes = 64ull << 20;  // any ratio is fine below this
  static constexpr uint64_t kMaxRatio = 100;
  static constexpr size_t kMaxEntries = 100000;

  explicit UnpackBudget(uint64_t archive_size)
      : bytes_left(std::min(kMaxBytes, std::max(kFreeBytes, archive_size * kMaxRatio))) {}

  void TakeEntry() {
    if (entries_left == 0) throw ZipError("too many entries");
    --entries_left;
  }
  void TakeBytes(uint64_t size, const std::string& name) {
    if (size > bytes_left) throw ZipError("archive unpacks to too much data at " + name);
    bytes_left -= size;
  }
};

void CopyData(archive* in, archive* out, const std::string& name, UnpackBudget& budget) {
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  for (;;) {
    int rc = archive_read_data_block(in, &block, &size, &offset);
    if (rc == ARCHIVE_EOF) return;
    if (rc < ARCHIVE_OK) throw ZipError(name + ": " + ArchiveText(in));
    // Counted as read, so an entry that lies about its size is stopped as well.
    budget.TakeBytes(size, name);
    if (archive_write_data_block(out, block, size, offset) < ARCHIVE_OK) {
      throw ZipError(name + ": " + ArchiveText(out));
    }
  }
}

ReadArchive OpenZip(const fs::path& zip_path) {
  ReadArchive zip(archive_read_new());
  // The seekable reader needs the central directory, so a truncated archive is refused
  // instead of yielding the entries before the cut. Names come through unconverted.
  Check(archive_read_support_format_zip_seekable(zip.get()), zip.get(), "zip format");
  const std::string password = BackupPassword();
  if (!password.empty()) {
    Check(archive_read_add_passphrase(zip.get(), password.c_str()), zip.get(), "password");
  }
  Check(archive_read_open_filename(zip.get(), zip_path.c_str(), 1 << 16), zip.get(), "open");
  return zip;
}

// Only files and folders: a link, however harmless it looks alone, can be chained with others
// into a way out of the target, and backups never hold any.
void CheckEntry(archive_entry* entry, const fs::path& name) {
  const auto type = archive_entry_filetype(entry);
  if (type == AE_IFLNK || archive_entry_hardlink(entry) != nullptr) {
    throw ZipError("link entries are refused: " + name.string());
  }
  if (type != AE_IFREG && type != AE_IFDIR) {
    throw ZipError("unsupported entry type: " + name.string());
  }
}

// The sizes the directory declares, before anything is written.
void CheckDeclaredSizes(const fs::path& zip_path, UnpackBudget budget) {
  ReadArchive zip = OpenZip(zip_path);
  archive_entry* entry = nullptr;
  for (;;) {
    int rc = archive_read_next_header(zip.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    Check(rc, zip.get(), "entry");
    const fs::path name = CheckedName(archive_entry_pathname(entry));
    CheckEntry(entry, name);
    budget.TakeEntry();
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
      budget.TakeBytes(static_cast<uint64_t>(archive_entry_size(entry)), name.string());
    }
  }
}

void ExtractAll(const fs::path& zip_path, const fs::path& staging) {
  UnpackBudget budget(fs::file_size(zip_path));
  CheckDeclaredSizes(zip_path, budget);
  ReadArchive zip = OpenZip(zip_path);

  WriteArchive disk(archive_write_disk_new());
  archive_write_disk_set_options(disk.get(), ARCHIVE_EXTRACT_TIME |
                                                 ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                 ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  archive_entry* entry = nullptr;
  for (;;) {
    int rc = archive_read_next_header(zip.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    Check(rc, zip.get(), "entry");
    const fs::path name = CheckedName(archive_entry_pathname(entry));
    CheckEntry(entry, name);
    budget.TakeEntry();
    archive_entry_copy_pathname(entry, (staging / name).c_str());
    Check(archive_write_header(disk.get(), entry), disk.get(), name.string());
    if (archive_entry_filetype(entry) == AE_IFREG) {
      CopyData(zip.get(), disk.get(), name.string(), budget);
    }
    Check(archive_write_finish_entry(disk.get()), disk.get(), name.string());
  }
  Check(archive_write_close(disk.get()), disk.get(), "finish");
}

void Unpack(const fs::path& zip_path, const fs::path& target) {
  if (!fs::is_regular_file(zip_path)) throw ZipError("no archive " + zip_path.string());
  const bool made_target = !fs::exists(target);
  fs::create_directories(target);
  // Without links in its own path, libarchive's link check only sees links the archive makes.
  const fs::path staging = UniqueSibling(fs::canonical(target) / "mbtq", "unzip");
  try {
    fs::create_directory(staging);
    ExtractAll(zip_path, staging);
    std::string error;
    if (!MergeFolder(staging, target, &error)) throw ZipError("cannot restore: " + error);
    fs::remove_all(staging);
  } catch (...) {
    std::error_code ec;
    fs::remove_all(staging, ec);
    if (made_target) fs::remove(target, ec);  // only when still empty
    throw;
  }
}

}  // namespace

void SetBackupPassword(std::string password) {
  std::lock_guard lock(g_password_mutex);
  g_password = std::move(password);
}

std::string BackupPassword() {
  std::lock_guard lock(g_password_mutex);
  return g_password;
}

bool ZipFolder(const fs::path& archive, const fs::path& root,
               const std::vector<std::string>& items_or_target, int block_size, bool extract) {
  if (block_size != 0) {
    LogError("ZipFolder: split archives are not supported (block size " +
             std::to_string(block_size) + ")");
    return false;
  }
  ScopedUtf8Locale locale;
  try {
    if (extract) {
      fs::path target = root;
      if (!items_or_target.empty()) target = root / fs::path(items_or_target.front());
      Unpack(archive, target);
    } else {
      Pack(archive, root, items_or_target);
    }
  } catch (const std::exception& e) {
    LogError("ZipFolder " + archive.string() + ": " + e.what());
    return false;
  }
  return true;
}

}  // namespace mbtq::base
