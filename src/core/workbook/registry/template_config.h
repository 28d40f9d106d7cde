// The template configuration files (ExcelSet.json, valself.json, 关联业务往来.json) and the
// cell ranges their entries name: reading them in whatever encoding they were saved, finding
// a sheet's member and matching the active cell against an entry.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/base/json_fwd.h"

namespace mbtq::workbook {

// The file's bytes as UTF-8: a UTF-8 or UTF-16 byte-order mark decides, else valid UTF-8 is
// taken as it is and anything else is read as GBK.
std::string DecodeConfigText(std::string_view bytes);

enum class ConfigLoad { kLoaded, kMissing, kBroken };

// A missing file gives an empty object (kMissing); one that cannot be read or is not a JSON
// object gives kBroken with `error`.
ConfigLoad LoadConfigJson(const std::filesystem::path& file, base::Json* out, std::string* error);

// tmpl[member][sheet], the sheet's caption compared case-insensitively; null when absent.
const base::Json* SheetMember(const base::Json& tmpl, std::string_view member,
                              std::string_view sheet);

// A whole number given as a JSON number or a text; false for anything else.
bool ConfigInt(const base::Json& value, int* out);

// Whether the 0-based cell lies in the entry's `cell` range (1-based rowb, rowe, colb as a
// number or an array, cole). Without rowb nothing matches; rowe defaults to `row_limit`, cole
// to colb. A range that cannot be read gives false and "系统内部异常，查找位置出错：" + why.
bool CellInRange(const base::Json& entry, int row, int col, int row_limit, std::string* error);

// The entry's own range or, for a picker entry with `child` entries, any child's range.
bool EntryMatches(const base::Json& entry, int row, int col, int row_limit, std::string* error);

}  // namespace mbtq::workbook
