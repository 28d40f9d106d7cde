// The program folder holds the database the login writes; a folder or database the user may
// not write is found at start, where the clerk can be told which folder needs the right.
#pragma once

#include <filesystem>
#include <string>

namespace mbtq::start {

// True when a file can be made in `app_dir` and `database` (when it exists) can be written;
// otherwise false with the message for the clerk.
bool ProgramFolderWritable(const std::filesystem::path& app_dir,
                           const std::filesystem::path& database, std::string* message);

}  // namespace mbtq::start
