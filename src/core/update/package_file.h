// The downloaded package: its local name, its digest check and unpacking it safely.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mbtq::update {

inline constexpr char kNoPackageText[] = "无更新文件";
inline constexpr char kNotArchiveText[] = "不是压缩文件！";
inline constexpr char kUnpackFailedLead[] = "解压文件出现异常";
inline constexpr char kDigestFailedText[] = "升级包校验失败！";

// "Dw_tmp" with the extension of the URL's file name (".rar" when it has none).
std::string PackageFileName(std::string_view url);

// The text after the URL's last "/" when it is a plain file name, else "".
std::string UrlFileName(std::string_view url);

// True for a name without folders, "..", or control characters.
bool IsPlainFileName(std::string_view name);

// True when `digest` (32 hex: MD5, 64 hex: SHA-256; case ignored) is the file's digest.
bool PackageDigestMatches(const std::filesystem::path& package, std::string_view digest);

enum class ArchiveKind { kRar, kZip, kOther };
ArchiveKind ArchiveKindOf(const std::filesystem::path& package);

// Unpacks every entry of a RAR (4 or 5) or ZIP archive below `target`, which must not exist
// yet. Refused, before anything lands outside `target`: absolute names, "..", links, devices
// and other special entries. False with `error` on any failure, also for an archive without
// entries.
bool UnpackArchive(const std::filesystem::path& package, const std::filesystem::path& target,
                   std::string* error);

}  // namespace mbtq::update
