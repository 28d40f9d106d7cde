/*
 * Names, checks and unpacks a downloaded package. It derives local file names from a URL, compares
 * an MD5 or SHA-256 hex digest, picks the archive kind by extension, and extracts zip and rar
 * archives with libarchive. Extraction refuses entries that would leave the target, links and
 * special files. Utf8Locale switches the calling thread's locale for the length of one unpack.
 */
#include "core/update/package_file.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "core/base/codepage.h"
#include "core/base/text_utils.h"

namespace mbtq::update {
namespace fs = std::filesystem;
namespace {

// libarchive converts names through the thread's locale; a UTF-8 locale makes its names
// our UTF-8 names whatever locale the process runs in.
class Utf8Locale {
 public:
  // uselocale changes only the calling thread's locale. When "C.UTF-8" cannot be made, nothing
  // changes and the destructor does nothing.
  Utf8Locale() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
    if (utf8_) previous_ = uselocale(utf8_);
  }
  ~Utf8Locale() {
    if (!utf8_) return;
    uselocale(previous_);
    freelocale(utf8_);
  }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  locale_t utf8_;
  locale_t previous_ = LC_GLOBAL_LOCALE;
};

struct ReadFree {
  void operator()(archive* a) const { archive_read_free(a); }
};

// Lowercase digits, matching the lowercased digest that is compared against.
std::string Hex(const unsigned char* bytes, unsigned size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned i = 0; i < size; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  return text;
}

// Empty when the file cannot be opened. The last, partial read still counts through gcount.
std::string FileDigest(const fs::path& file, const EVP_MD* md) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), md, nullptr);
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(in.gcount()));
  }
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EVP_DigestFinal_ex(ctx.get(), out, &size);
  return Hex(out, size);
}

std::string ArchiveError(archive* a, const std::string& what) {
  const char* text = archive_error_string(a);
  return what + ": " + (text ? text : "unknown error");
}

// The entry's name as a relative path below the target, or "" when it would leave it.
fs::path SafeName(archive_entry* entry) {
  const char* utf8 = archive_entry_pathname_utf8(entry);
  std::string name;
  if (utf8) {
    name = utf8;
  } else if (const char* raw = archive_entry_pathname(entry)) {
    // A name without a UTF-8 form is taken as is when valid UTF-8, else converted from the ANSI
    // code page.
    name = base::IsValidUtf8(raw) ? std::string(raw) : base::FromAnsi(raw);
  }
  // Windows tools store backslashes; they separate folders there, so they do here.
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  if (name.empty() || name.front() == '/' || name.find(':') != std::string::npos) return {};
  fs::path path;
  for (const std::string& part : base::SplitText(name, "/")) {
    if (part.empty() || part == ".") continue;
    if (part == "..") return {};
    path /= part;
  }
  return path;
}

void WriteEntryData(archive* a, const fs::path& file, mode_t mode) {
  // O_NOFOLLOW refuses a symlink as the file itself.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) throw std::runtime_error("cannot create " + file.string() + ": " + strerror(errno));
  std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* f) {
    close(*f);
    delete f;
  });
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  while (true) {
    // Each block carries its own offset, so holes in a sparse entry are skipped rather than
    // written. Warnings are accepted, and only worse codes throw.
    const int rc = archive_read_data_block(a, &block, &size, &offset);
    if (rc == ARCHIVE_EOF) break;
    if (rc < ARCHIVE_WARN) throw std::runtime_error(ArchiveError(a, file.filename().string()));
    const char* data = static_cast<const char*>(block);
    size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error("cannot write " + file.string() + ": " + strerror(errno));
      }
      done += static_cast<size_t>(n);
    }
  }
  // A sparse tail is still part of the file.
  struct stat info {};
  // The file is extended to the end libarchive last reported when the writes stopped short of it.
  if (fstat(fd, &info) == 0 && offset + static_cast<off_t>(size) > info.st_size) {
    if (ftruncate(fd, offset + static_cast<off_t>(size)) != 0) {
      throw std::runtime_error("cannot size " + file.string());
    }
  }
}

}  // namespace

// The text after the last "/", or empty unless IsPlainFileName accepts it.
std::string UrlFileName(std::string_view url) {
  const std::string text = base::Trim(std::string(url));
  const size_t slash = text.rfind('/');
  const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  return IsPlainFileName(name) ? name : std::string();
}

// For example, ".../pkg.zip" gives "Dw_tmp.zip". A name without a dot, or one ending in ".", gives
// "Dw_tmp.rar". "pkg.zip?x=1" has the extension ".zip?x=1", whose "?" also gives "Dw_tmp.rar".
std::string PackageFileName(std::string_view url) {
  const std::string text = base::Trim(std::string(url));
  const size_t slash = text.rfind('/');
  const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  const size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? std::string(".rar") : name.substr(dot);
  // Only a plain extension names the local file.
  for (char c : ext.substr(1)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return "Dw_tmp.rar";
  }
  if (ext.size() < 2) ext = ".rar";
  return "Dw_tmp" + ext;
}

// Rejects control characters, both slashes and ":", so the name can neither name a folder nor a
// drive.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

bool PackageDigestMatches(const fs::path& package, std::string_view digest) {
  const std::string wanted = base::ToLowerAscii(base::Trim(std::string(digest)));
  // 32 hex digits select MD5 and 64 select SHA-256. Other lengths, or non-hex text, never match.
  // Uppercase digits are accepted through the lowercasing.
  if (wanted.size() != 32 && wanted.size() != 64) return false;
  if (wanted.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
  const std::string actual = FileDigest(package, wanted.size() == 32 ? EVP_md5() : EVP_sha256());
  return !actual.empty() && actual == wanted;
}

// The extension is compared without case, so "PKG.ZIP" is kZip.
ArchiveKind ArchiveKindOf(const fs::path& package) {
  const std::string ext = base::ToLowerAscii(package.extension().string());
  if (ext == ".rar") return ArchiveKind::kRar;
  if (ext == ".zip") return ArchiveKind::kZip;
  return ArchiveKind::kOther;
}

// Any failure becomes the text in `error`. Files written before the failure stay in `target`.
bool UnpackArchive(const fs::path& package, const fs::path& target, std::string* error) {
  try {
    Utf8Locale locale;
    std::unique_ptr<archive, ReadFree> a(archive_read_new());
    // The seekable zip reader works from the central directory.
    archive_read_support_format_zip_seekable(a.get());
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    // Names without the UTF-8 flag come from Chinese Windows tools.
    archive_read_set_options(a.get(), "zip:hdrcharset=CP936");
    archive_read_set_options(a.get(), "rar:hdrcharset=CP936");
    // Reads the package in 64 KiB blocks.
    if (archive_read_open_filename(a.get(), package.c_str(), 1 << 16) != ARCHIVE_OK) {
      throw std::runtime_error(ArchiveError(a.get(), package.filename().string()));
    }
    fs::create_directories(target);
    int entries = 0;
    archive_entry* entry = nullptr;
    while (true) {
      const int rc = archive_read_next_header(a.get(), &entry);
      if (rc == ARCHIVE_EOF) break;
      if (rc < ARCHIVE_WARN) throw std::runtime_error(ArchiveError(a.get(), "entry"));
      const fs::path name = SafeName(entry);
      const char* shown = archive_entry_pathname_utf8(entry);
      const std::string label = shown ? shown : "?";
      if (name.empty()) throw std::runtime_error("entry outside the target: " + label);
      // Link entries are refused outright, so no entry can point a later write outside the target.
      if (archive_entry_hardlink(entry) || archive_entry_symlink(entry)) {
        throw std::runtime_error("link entry refused: " + label);
      }
      const fs::path path = target / name;
      const auto type = archive_entry_filetype(entry);
      // Folders carry no data to read.
      if (type == AE_IFDIR) {
        fs::create_directories(path);
      } else if (type == AE_IFREG) {
        fs::create_directories(path.parent_path());
        // A symlinked parent folder, or an existing folder where the file would go, aborts the
        // unpack.
        if (fs::is_symlink(path.parent_path()) || fs::is_directory(path)) {
          throw std::runtime_error("entry clashes with a folder: " + label);
        }
        // The package's modes are kept; the owner must at least read the file to install it.
        mode_t mode = archive_entry_perm(entry) & 0777;
        // For example, mode 0 becomes 0644 and 0200 becomes 0600.
        mode = mode == 0 ? 0644 : (mode | 0400);
        WriteEntryData(a.get(), path, mode);
        // Applied after writing, since open's mode is reduced by the umask and ignored for a file
        // that already exists.
        fs::permissions(path, static_cast<fs::perms>(mode), fs::perm_options::replace);
      } else {
        throw std::runtime_error("special entry refused: " + label);
      }
      ++entries;
    }
    // An archive without any entry counts as a failed unpack.
    if (entries == 0) throw std::runtime_error("the archive holds no entry");
    return true;
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
}

}  // namespace mbtq::update
