// Where the clerk's workbooks are kept: below the enterprise's saved folder, one folder per
// template title and filing period, holding the submitted copy save.xlsx and the cached
// copies temp/temp_<local time>.xlsx. Every copy is written atomically.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/base/date_text.h"
#include "core/sheet/workbook.h"

namespace mbtq::workbook {

// sssq_q + "_" + sssq_z without \ / : * ? " < > | 《 》; "" when sssq_q is empty (no level).
std::string PeriodFolderName(std::string_view sssq_q, std::string_view sssq_z);

// <saved>/<title>[/<period>]
std::filesystem::path CopiesFolder(const std::filesystem::path& saved_dir, std::string_view title,
                                   std::string_view sssq_q, std::string_view sssq_z);

// <folder>/temp/temp_yyyyMMddhhmmss.xlsx (one name per second: a later copy replaces it).
std::filesystem::path CachedCopyPath(const std::filesystem::path& folder,
                                     const base::CivilDate& now);

// Writes a cached copy (folders created); false with `error`, nothing half-written.
bool SaveCachedCopy(const sheet::Workbook& book, const std::filesystem::path& folder,
                    const base::Clock& clock, std::filesystem::path* written, std::string* error);

// save.xlsx of the period, then a cached copy.
bool SaveSubmittedCopy(const sheet::Workbook& book, const std::filesystem::path& folder,
                       const base::Clock& clock, std::string* error);

}  // namespace mbtq::workbook
