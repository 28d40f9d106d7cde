// Saved environmental-tax workbooks: their rows read back for comparison with fresh sources,
// and the check that a saved workbook still has the template's headings.
#pragma once

#include <filesystem>
#include <string>

#include "core/base/json_fwd.h"

namespace mbtq::bureau {

// Fills `target` with one object per saved row holding JSON in the hidden column: 唯一编号,
// ssq_q and ssq_z from the folder name, and the listed columns by number. A missing file
// gives an empty array and true.
bool LoadSavedEnvRows(const std::filesystem::path& path, base::Json* target);

// Compares the first sheets of both files over rows first..last (one-based): value and lock
// of each cell up to the template row's last used column.
bool TemplateUnchanged(const std::filesystem::path& template_path,
                       const std::filesystem::path& saved_path, int first, int last,
                       std::string* error);

}  // namespace mbtq::bureau
