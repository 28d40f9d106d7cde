/*
 * Holds the report registry as a JSON object whose members are per-type arrays, and reads and
 * writes it at one path. Load sets that path and the content. Records, Has, Add, Remove and Update
 * then work on the in-memory document, which reaches disk only through Save. AddFromDataFiles
 * rebuilds missing records from the data folder's file names.
 */
#include "core/collect/report_registry.h"

#include <algorithm>
#include <system_error>

#include "core/base/atomic_file.h"
#include "core/base/json.h"
#include "core/collect/report_files.h"
#include "core/platform/file_info.h"

namespace mbtq::collect {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// A period is exactly six ASCII digits; no range of year or month is checked.
bool IsPeriod(std::string_view text) {
  return text.size() == 6 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string U8Name(const fs::path& path) {
  const std::u8string name = path.filename().u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace

bool ReportRegistry::Load(const fs::path& path, std::string* error, const base::Clock& clock) {
  // The path is kept even when loading fails, so a later Save writes a fresh file at the original
  // name.
  path_ = path;
  document_ = base::Json::object();
  std::error_code ec;
  // An error while checking whether the file exists is treated like a missing file.
  if (!fs::exists(path, ec)) return true;
  std::string text;
  std::string read_error;
  bool ok = ReadTextDetected(path, &text, &read_error);
  if (ok) {
    base::Json parsed = base::ParseOutsideJson(text);
    ok = !parsed.is_discarded() && parsed.is_object();
    if (ok) {
      // A single member that is not an array rejects the whole file, so a loaded document holds
      // only arrays.
      for (const auto& [type, records] : parsed.items()) ok = ok && records.is_array();
    }
    if (ok) document_ = std::move(parsed);
  }
  if (ok) return true;
  fs::path kept = path;
  // The suffix is the local time, so each set-aside copy gets its own name. If the rename fails,
  // the file stays where it was and the message says so.
  kept += ".bad-" + base::FormatDate(base::LocalNow(clock), "yyyymmddhhnnss");
  fs::rename(path, kept, ec);
  if (error) {
    *error = ec ? "报表登记文件无法读取，也无法改名保留：" + ec.message()
                : "报表登记文件无法读取，已保留为 " + U8Name(kept);
  }
  return false;
}

std::string ReportRegistry::Text() const {
  std::string text(kBom);
  // Invalid UTF-8 in a value is replaced instead of making dump throw.
  text += document_.dump(2, ' ', false, base::Json::error_handler_t::replace);
  return text;
}

bool ReportRegistry::Save(std::string* error) const {
  std::error_code ec;
  // The error is ignored here; the save then succeeds or fails on the file writes below.
  fs::create_directories(path_.parent_path(), ec);
  base::AtomicFile file(path_);
  if (!file.ok() || !file.Write(Text()) || !file.Commit()) {
    if (error) *error = file.error();
    return false;
  }
  return true;
}

base::Json* ReportRegistry::Member(std::string_view type) {
  auto it = document_.find(type);
  // A member that is not an array is treated as absent.
  return it == document_.end() || !it->is_array() ? nullptr : &*it;
}

const base::Json* ReportRegistry::Member(std::string_view type) const {
  auto it = document_.find(type);
  return it == document_.end() || !it->is_array() ? nullptr : &*it;
}

std::vector<ReportRecord> ReportRegistry::Records(std::string_view type) const {
  std::vector<ReportRecord> records;
  if (const base::Json* member = Member(type)) {
    for (const base::Json& entry : *member) {
      records.push_back({base::MemberText(entry, "SSSQ"), base::MemberText(entry, "SBRQ"),
                         base::MemberText(entry, "STATUS")});
    }
  }
  return records;
}

bool ReportRegistry::Has(std::string_view type, std::string_view period) const {
  const base::Json* member = Member(type);
  if (!member) return false;
  return std::any_of(member->begin(), member->end(), [period](const base::Json& entry) {
    return base::MemberText(entry, "SSSQ") == period;
  });
}

void ReportRegistry::Add(std::string_view type, const ReportRecord& record) {
  base::Json* member = Member(type);
  if (!member) {
    // A missing type, or one whose value is not an array, gets a new empty array. Add does not
    // look for an existing record of the same period.
    document_[std::string(type)] = base::Json::array();
    member = Member(type);
  }
  base::Json entry = base::Json::object();
  entry["SSSQ"] = record.SSSQ;
  entry["SBRQ"] = record.SBRQ;
  entry["STATUS"] = record.STATUS;
  member->push_back(std::move(entry));
}

bool ReportRegistry::Remove(std::string_view type, std::string_view period) {
  base::Json* member = Member(type);
  if (!member) return false;
  for (auto it = member->begin(); it != member->end(); ++it) {
    if (base::MemberText(*it, "SSSQ") != period) continue;
    // Only the first record of the period is removed. Returning at once also avoids reusing the
    // iterator that erase invalidated.
    member->erase(it);
    return true;
  }
  return false;
}

bool ReportRegistry::Update(std::string_view type, std::string_view period, std::string_view status,
                            std::string_view sbrq) {
  base::Json* member = Member(type);
  if (!member) return false;
  for (base::Json& entry : *member) {
    if (base::MemberText(entry, "SSSQ") != period) continue;
    // An empty `sbrq` keeps the old date, so a status change alone does not move SBRQ.
    if (!sbrq.empty()) entry["SBRQ"] = std::string(sbrq);
    entry["STATUS"] = std::string(status);
    return true;
  }
  return false;
}

int ReportRegistry::AddFromDataFiles(const fs::path& data_dir,
                                     const std::vector<std::string>& types) {
  std::error_code ec;
  std::vector<std::pair<std::string, std::string>> found;
  // Iteration stops at the first directory error, including a missing folder, and whatever was
  // found up to then is still used.
  for (fs::directory_iterator it(data_dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = U8Name(it->path());
    for (const std::string& type : types) {
      if (!name.starts_with(type) || !name.ends_with(".txt")) continue;
      // The period is whatever lies between the type and ".txt": "NCPFPDKL202209.txt" has 18
      // characters, giving substr(8, 6) = "202209". Names with anything else there fail IsPeriod.
      const std::string period = name.substr(type.size(), name.size() - type.size() - 4);
      if (IsPeriod(period)) found.emplace_back(type, period);
    }
  }
  // Sorting adds the records in type order, then period order, whatever order the directory lists
  // them in.
  std::sort(found.begin(), found.end());
  int added = 0;
  for (const auto& [type, period] : found) {
    if (Has(type, period)) continue;
    // Today's date is used unless the file's last write time can be read.
    std::string sbrq = base::TodayText();
    platform::FileTimes times;
    if (platform::GetFileTimes(data_dir / (type + period + ".txt"), &times)) {
      sbrq = base::FormatDate(times.last_write, "yyyy-mm-dd");
    }
    Add(type, {period, sbrq, std::string(kStatusChanged)});
    ++added;
  }
  return added;
}

}  // namespace mbtq::collect
