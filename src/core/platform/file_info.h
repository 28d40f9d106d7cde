// File times and version texts of files on disk.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace mbtq::platform {

struct FileTimes {
  // The birth time where the file system records it, else the last status change.
  std::chrono::system_clock::time_point creation;
  std::chrono::system_clock::time_point last_write;
  std::chrono::system_clock::time_point last_access;
};

// False when the file cannot be examined.
bool GetFileTimes(const std::filesystem::path& path, FileTimes* times);

// The version embedded with MBTQ_EMBED_FILE_VERSION: "major.minor" when `short_form`, else
// "major.minor.release.build". Empty when the file is missing, unreadable or has none.
std::string FileVersionText(const std::filesystem::path& path, bool short_form);

}  // namespace mbtq::platform
