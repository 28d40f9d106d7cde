// Where an enterprise's saved data lives below the program folder, and the move of a folder of
// the older naming (credit code alone) to the current one.
#pragma once

#include <filesystem>

#include "core/bureau/enterprise_record.h"

namespace mbtq::bureau {

// app_dir/saved/<shxydm>_<djxh>, both made safe for a file name: whatever the bureau sends,
// the folder is one level below app_dir/saved.
std::filesystem::path SavedDirOf(const std::filesystem::path& app_dir, const TRNsrxx& enterprise);

// Sets the session's saved-data folder for the current enterprise.
void UpdateSavedDir();

// Moves app_dir/saved/<shxydm> to the session's saved-data folder when the old one exists and
// the new one does not. A credit code that is no plain file name is left alone. Failures are
// logged; false when a move was needed and failed.
bool MoveOldSavedDir();

}  // namespace mbtq::bureau
