// The registry of collected reports (FileManager.json): per report type an array of
// {SSSQ, SBRQ, STATUS} records, written whole after every change.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/date_text.h"
#include "core/base/json.h"

namespace mbtq::collect {

inline constexpr std::string_view kStatusChanged = "0";
inline constexpr std::string_view kStatusExported = "1";

struct ReportRecord {
  std::string SSSQ;    // period "YYYYMM"
  std::string SBRQ;    // created or last saved, "yyyy-mm-dd"
  std::string STATUS;  // kStatusChanged or kStatusExported
};

class ReportRegistry {
 public:
  // A missing file gives an empty registry. An unreadable one is renamed to
  // "FileManager.json.bad-<yyyyMMddhhmmss>" so that the next save cannot overwrite it; the
  // registry starts empty and the result is false with an error naming the kept copy.
  bool Load(const std::filesystem::path& path, std::string* error, const base::Clock& clock = {});
  // UTF-8 with byte-order mark, indented by two blanks, through a temporary file.
  bool Save(std::string* error) const;
  // The bytes Save writes.
  std::string Text() const;

  const std::filesystem::path& Path() const { return path_; }
  void SetPath(std::filesystem::path path) { path_ = std::move(path); }
  const base::Json& Document() const { return document_; }

  std::vector<ReportRecord> Records(std::string_view type) const;
  bool Has(std::string_view type, std::string_view period) const;
  void Add(std::string_view type, const ReportRecord& record);
  // False when there is no such record.
  bool Remove(std::string_view type, std::string_view period);
  // Sets STATUS, and SBRQ when `sbrq` is not empty; false when there is no such record.
  bool Update(std::string_view type, std::string_view period, std::string_view status,
              std::string_view sbrq = {});

  // Records for data files Data/<type><YYYYMM>.txt of the given types that the registry lacks
  // (status "0", SBRQ the file's date); how many were added. Used after a bad registry was
  // set aside, so the clerk's reports reappear.
  int AddFromDataFiles(const std::filesystem::path& data_dir,
                       const std::vector<std::string>& types);

 private:
  base::Json* Member(std::string_view type);
  const base::Json* Member(std::string_view type) const;

  std::filesystem::path path_;
  base::Json document_ = base::Json::object();
};

}  // namespace mbtq::collect
