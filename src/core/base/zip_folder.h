// The password-protected ZIP archives of backups: packing folders under a root, unpacking
// into a target folder, with the ".bk" file extension the backup files carry.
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
// a temporary name and renamed into place, so a failure leaves the previous one untouched.
// Unpacking: the target folder is the first name of `items_or_target` (relative to `root`
// unless absolute), or `root` when there is none. Existing files are overwritten. Nothing is
// written until the whole archive has been read and checked; an entry that would land outside
// the target refuses the archive. Names stored without the UTF-8 flag are read in the ANSI
// code page unless they are valid UTF-8 (as Info-ZIP writes them).
// An archive named "*.bk" is renamed to "*.zip" for the work and back to "*.bk" afterwards,
// whatever the outcome. A `block_size` other than 0 (split archives) is not supported.
// False on any error; the reason goes to the log.
bool ZipFolder(const std::filesystem::path& archive, const std::filesystem::path& root,
               const std::vector<std::string>& items_or_target, int block_size, bool extract);

}  // namespace mbtq::base
