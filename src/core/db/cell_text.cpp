/*
 * Turns a stored cell value into the text a grid shows. A pick map lookup comes first, then a
 * number or date picture, and the table's plain text form is the fallback. PickMap builds the
 * lookup that FormatCell consults.
 */
#include "core/db/cell_text.h"

#include "core/base/date_text.h"
#include "core/base/decimal_text.h"

namespace mbtq::db {

std::unordered_map<std::string, std::string> PickMap(const std::vector<std::string>& keys,
                                                     const std::vector<std::string>& picks) {
  std::unordered_map<std::string, std::string> map;
  // Pairs run only as far as the shorter list. Assigning by key makes a repeated key keep its last
  // pick: keys {A, A} with picks {x, y} map A to y.
  for (size_t i = 0; i < keys.size() && i < picks.size(); ++i) map[keys[i]] = picks[i];
  return map;
}

std::string FormatCell(const CellFormat& format, const Value& value) {
  const FieldDef& def = format.def;
  if (IsNull(value) || def.kind == FieldKind::kBinary) return {};
  if (!format.picks.empty()) {
    // The lookup key is the same text the cell shows without a map, so picks are keyed by the
    // stored value's text form.
    std::string text = MemTable::CellText(def, value);
    const auto it = format.picks.find(text);
    return it == format.picks.end() ? text : it->second;
  }
  if (!format.display_format.empty()) {
    switch (def.kind) {
      case FieldKind::kCurrency:
        if (auto number = ValueNumber(value)) {
          return base::FormatNumber(*number, format.display_format);
        }
        break;
      case FieldKind::kDate:
      case FieldKind::kDateTime: {
        base::CivilDate date;
        if (const auto* text = std::get_if<std::string>(&value);
            text && base::ParseDate(*text, &date)) {
          return base::FormatDate(date, format.display_format);
        }
        break;
      }
      default:
        break;
    }
  }
  return MemTable::CellText(def, value);
}

}  // namespace mbtq::db
