// The password-protected ZIP archives of backups (the ".bk" files): packing folders under a
// root, unpacking into a target folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mbtq::base {

inline constexpr char kDefaultBackupPassword[] = "wlfo_dx";

// The archive password comes from the settings; until set it is the built-in default.
void SetBackupPassword(std::string password);
std::string BackupPassword();

// Packs (extract false) or unpacks (extract true) `archive`.
// Packing: each name in `items_or_target` is a file or folder below `root`; folders go in with
// everything below them, hidden files included; paths are stored relative to `root`, names in
// UTF-8, entries encrypted with the classic ZIP password method. The archive is written under
// a private temporary name and renamed into place, so a failure leaves the previous one
// untouched; other files beside it (an "X.zip" beside "X.bk") are never touched.
// Unpacking: the target folder is the first name of `items_or_target` (relative to `root`
// unless absolute), or `root` when there is none. Existing files are overwritten. Nothing is
// written until the whole archive has been read and checked, and the unpacked files replace
// the old ones all or nothing. Refused: an entry that would land outside the target, link
// entries, and archives that unpack to more than 100 times their size (above 64 MB) or more
// than 4 GB. Names stored without the UTF-8 flag are read in the ANSI code page unless they
// are valid UTF-8 (as Info-ZIP writes them).
// A `block_size` other than 0 (split archives) is not supported.
// False on any error; the reason goes to the log.
bool ZipFolder(const std::filesystem::path& archive, const std::filesystem::path& root,
               const std::vector<std::string>& items_or_target, int block_size, bool extract);

}  // namespace mbtq::base
