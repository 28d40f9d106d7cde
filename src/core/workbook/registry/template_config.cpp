/*
 * Reads the template configuration JSON files and interprets the cell ranges their entries carry.
 * LoadConfigJson reads the raw bytes and turns them into UTF-8 with DecodeConfigText. It then
 * parses the text and accepts only a top-level object. SheetMember picks a sheet's section out of
 * such an object. CellInRange and EntryMatches test a 0-based active cell against the 1-based
 * bounds an entry names, with ConfigInt accepting whole numbers written either as JSON numbers or
 * as text.
 */
#include "core/workbook/registry/template_config.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/base/codepage.h"
#include "core/base/decimal_text.h"
#include "core/base/json.h"
#include "core/base/text_utils.h"

namespace mbtq::workbook {
namespace {

using base::Json;

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string DecodeConfigText(std::string_view bytes) {
  std::string text;
  // A UTF-8 mark is only stripped; the rest is not validated.
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  // When a UTF-16 decode fails, the full bytes, mark included, go on to the UTF-8 and GBK tests
  // below.
  if (StartsWith(bytes, "\xFF\xFE") && base::DecodeText(bytes.substr(2), "UTF-16LE", &text))
    return text;
  if (StartsWith(bytes, "\xFE\xFF") && base::DecodeText(bytes.substr(2), "UTF-16BE", &text))
    return text;
  if (base::IsValidUtf8(bytes)) return std::string(bytes);
  if (base::DecodeText(bytes, "GBK", &text)) return text;
  // Neither valid UTF-8 nor decodable as GBK: the bytes are returned unchanged and left for the
  // parser to reject.
  return std::string(bytes);
}

ConfigLoad LoadConfigJson(const std::filesystem::path& file, Json* out, std::string* error) {
  *out = Json::object();
  std::error_code ec;
  // The error_code form never throws; a file whose existence cannot be checked counts as missing.
  if (!std::filesystem::exists(file, ec)) return ConfigLoad::kMissing;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A file that fails to open leaves `in` with failbit and no eof, so it is reported as unreadable
  // rather than parsed as empty text.
  if (!in.good() && !in.eof()) {
    *error = "无法读取文件：" + file.filename().string();
    return ConfigLoad::kBroken;
  }
  Json doc = base::ParseOutsideJson(DecodeConfigText(bytes.str()));
  // A failed parse (discarded) and a valid non-object such as a top-level array are both kBroken.
  if (doc.is_discarded() || !doc.is_object()) {
    *error = file.filename().string() + " 不是有效的JSON对象";
    return ConfigLoad::kBroken;
  }
  *out = std::move(doc);
  return ConfigLoad::kLoaded;
}

const Json* SheetMember(const Json& tmpl, std::string_view member, std::string_view sheet) {
  const Json* sheets = base::MemberOf(tmpl, member);
  if (sheets == nullptr || !sheets->is_object()) return nullptr;
  // An exact key wins; otherwise the first key equal without case, in the object's iteration
  // order.
  if (const Json* exact = base::MemberOf(*sheets, sheet)) return exact;
  for (auto it = sheets->begin(); it != sheets->end(); ++it)
    if (base::EqualsNoCase(it.key(), sheet)) return &it.value();
  return nullptr;
}

bool ConfigInt(const Json& value, int* out) {
  double number = 0;
  if (value.is_number()) {
    number = value.get<double>();
  } else if (!value.is_string() || !base::ParseNumber(value.get<std::string>(), &number)) {
    return false;
  }
  // Fractions such as 2.5 and magnitudes above 1e9 are refused, so the cast below stays within
  // int.
  if (number != std::trunc(number) || std::fabs(number) > 1e9) return false;
  *out = static_cast<int>(number);
  return true;
}

bool CellInRange(const Json& entry, int row, int col, int row_limit, std::string* error) {
  const Json* cell = base::MemberOf(entry, "cell");
  if (cell == nullptr) return false;
  const Json* rowb_value = base::MemberOf(*cell, "rowb");
  if (rowb_value == nullptr) return false;
  auto fail = [&](std::string_view why) {
    if (error) *error = "系统内部异常，查找位置出错：" + std::string(why);
    return false;
  };
  // rowb is always overwritten, since it is required. rowe keeps row_limit when the entry has
  // none: with limit 5000 and rowb 3, rows 2..4999 (0-based) match.
  int rowb = row_limit + 1;
  int rowe = row_limit;
  if (!ConfigInt(*rowb_value, &rowb)) return fail("rowb=" + rowb_value->dump());
  // A rowe that is present but unreadable fails; an absent one keeps the default.
  if (const Json* v = base::MemberOf(*cell, "rowe"); v && !ConfigInt(*v, &rowe))
    return fail("rowe=" + v->dump());
  // 1-based bounds are shifted to 0-based, inclusive at both ends.
  if (row < rowb - 1 || row > rowe - 1) return false;
  const Json* colb_value = base::MemberOf(*cell, "colb");
  if (colb_value == nullptr) return false;
  // An array lists single 1-based columns and ignores cole: [2,5] matches 0-based columns 1 and 4.
  if (colb_value->is_array()) {
    for (const Json& item : *colb_value) {
      int number = 0;
      // A bad item only fails if it is reached before a matching one.
      if (!ConfigInt(item, &number)) return fail("colb=" + colb_value->dump());
      if (number == col + 1) return true;
    }
    return false;
  }
  int colb = 0;
  if (!ConfigInt(*colb_value, &colb)) return fail("colb=" + colb_value->dump());
  int cole = colb;
  if (const Json* v = base::MemberOf(*cell, "cole"); v && !ConfigInt(*v, &cole))
    return fail("cole=" + v->dump());
  // colb 3, cole 5 gives 0-based columns 2..4; without cole only column 2.
  return col >= colb - 1 && col <= cole - 1;
}

bool EntryMatches(const Json& entry, int row, int col, int row_limit, std::string* error) {
  // `error` is written only when a range cannot be read and is never cleared. A later child can
  // overwrite a message left by an earlier one, and false alone does not tell no match from a bad
  // range.
  if (CellInRange(entry, row, col, row_limit, error)) return true;
  const Json* children = base::MemberOf(entry, "child");
  if (children == nullptr || !children->is_array()) return false;
  for (const Json& child : *children)
    if (CellInRange(child, row, col, row_limit, error)) return true;
  return false;
}

}  // namespace mbtq::workbook
