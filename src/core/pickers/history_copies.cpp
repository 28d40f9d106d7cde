/*
 * Lists the drafts in a period's temp folder and the period folders holding a submitted save.xlsx.
 * Each entry is a path, a caption and a last-write time, sorted newest first. It also deletes
 * drafts one by one or all at once. Listing and deleting use error codes, so a missing or
 * unreadable folder gives an empty list or a reported failure rather than an exception.
 */
#include "core/pickers/history_copies.h"

#include <algorithm>
#include <system_error>

#include "core/base/date_text.h"
#include "core/base/text_utils.h"
#include "core/platform/file_info.h"
#include "core/workbook/copies/saved_copies.h"

namespace mbtq::pickers {
namespace {

namespace fs = std::filesystem;

bool IsDraft(const fs::directory_entry& entry) {
  std::error_code ec;
  // An entry whose type cannot be read counts as no draft; the extension test ignores case, so
  // "a.XLSX" counts.
  return entry.is_regular_file(ec) &&
         base::EqualsNoCase(entry.path().extension().string(), ".xlsx");
}

std::chrono::system_clock::time_point LastWrite(const fs::path& path) {
  platform::FileTimes times;
  // A file whose times cannot be read gets the epoch and so sorts last.
  return platform::GetFileTimes(path, &times) ? times.last_write
                                              : std::chrono::system_clock::time_point{};
}

void NewestFirst(std::vector<HistoryCopy>* copies) {
  // The sort is stable, so copies with equal times keep the directory's order.
  std::stable_sort(copies->begin(), copies->end(),
                   [](const HistoryCopy& a, const HistoryCopy& b) { return a.time > b.time; });
}

}  // namespace

fs::path CachedCopiesFolder(const fs::path& basedir, std::string_view sssq_q,
                            std::string_view sssq_z) {
  const std::string period = workbook::PeriodFolderName(sssq_q, sssq_z);
  // An empty period name puts the temp folder directly under `basedir`.
  return (period.empty() ? basedir : basedir / period) / "temp";
}

std::string CopyTimeText(std::chrono::system_clock::time_point time) {
  return base::FormatDate(time, "yyyy-mm-dd hh:nn:ss");
}

std::vector<HistoryCopy> ListCachedCopies(const fs::path& basedir, std::string_view sssq_q,
                                          std::string_view sssq_z) {
  std::vector<HistoryCopy> copies;
  std::error_code ec;
  for (fs::directory_iterator it(CachedCopiesFolder(basedir, sssq_q, sssq_z), ec), end;
       !ec && it != end; it.increment(ec)) {
    if (!IsDraft(*it)) continue;
    const auto time = LastWrite(it->path());
    copies.push_back({it->path(), CopyTimeText(time), time});
  }
  NewestFirst(&copies);
  return copies;
}

std::vector<HistoryCopy> ListSubmittedCopies(const fs::path& basedir) {
  std::vector<HistoryCopy> copies;
  std::error_code ec;
  for (fs::directory_iterator it(basedir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code file_ec;
    if (!it->is_directory(file_ec) || !fs::is_regular_file(it->path() / "save.xlsx", file_ec))
      continue;
    copies.push_back({it->path(), it->path().filename().string(), LastWrite(it->path())});
  }
  NewestFirst(&copies);
  return copies;
}

bool DeleteCachedCopy(const fs::path& file, std::string* error) {
  std::error_code ec;
  fs::remove(file, ec);
  // Removing an absent file raises no error and leaves nothing, so it counts as deleted. The
  // exists check catches a file still present without an error code.
  if (ec || fs::exists(file)) {
    *error = ec ? ec.message() : file.string();
    return false;
  }
  return true;
}

bool ClearCachedCopies(const fs::path& basedir, std::string_view sssq_q, std::string_view sssq_z,
                       std::string* error) {
  const fs::path folder = CachedCopiesFolder(basedir, sssq_q, sssq_z);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return true;
  std::vector<fs::path> drafts;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (IsDraft(*it)) drafts.push_back(it->path());
  if (ec) {
    *error = ec.message();
    return false;
  }
  // Drafts are gathered before any is deleted, so the removals do not disturb the directory walk.
  // A failure stops the loop and leaves the earlier drafts deleted.
  for (const fs::path& draft : drafts)
    if (!DeleteCachedCopy(draft, error)) return false;
  return true;
}

}  // namespace mbtq::pickers
