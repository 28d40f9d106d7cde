// The clerk's earlier workbooks of one template as the quick selection lists them: the
// cached drafts of the current period (<basedir>/<period>/temp/*.xlsx) and the submitted
// copies (every period folder of <basedir> holding save.xlsx), newest first.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mbtq::pickers {

struct HistoryCopy {
  std::filesystem::path path;  // the draft, or the period folder of a submitted copy
  std::string caption;         // the draft's time, or the period folder's name
  std::chrono::system_clock::time_point time;  // last write
};

// <basedir>/<period folder>/temp, the period folder named as the copies are written.
std::filesystem::path CachedCopiesFolder(const std::filesystem::path& basedir,
                                         std::string_view sssq_q, std::string_view sssq_z);

// The drafts directly in the period's temp folder, newest first by their last write. A
// missing folder gives none.
std::vector<HistoryCopy> ListCachedCopies(const std::filesystem::path& basedir,
                                          std::string_view sssq_q, std::string_view sssq_z);

// The subfolders of `basedir` holding save.xlsx, newest first by the folder's last write.
std::vector<HistoryCopy> ListSubmittedCopies(const std::filesystem::path& basedir);

// A file time as the lists show it: local "yyyy-mm-dd hh:nn:ss".
std::string CopyTimeText(std::chrono::system_clock::time_point time);

// Deletes one draft; false with `error` when it is still there.
bool DeleteCachedCopy(const std::filesystem::path& file, std::string* error);

// Deletes every draft directly in the period's temp folder; false with `error` at the first
// one that cannot be deleted.
bool ClearCachedCopies(const std::filesystem::path& basedir, std::string_view sssq_q,
                       std::string_view sssq_z, std::string* error);

}  // namespace mbtq::pickers
