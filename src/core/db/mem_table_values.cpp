// The values of the in-memory table's field kinds: read from texts and numbers, and written
// back as text.
#include <string>

#include "core/base/date_text.h"
#include "core/base/decimal_text.h"
#include "core/base/text_utils.h"
#include "core/db/mem_table.h"

namespace mbtq::db {
namespace {

// Trims and lowercases the text, then matches it against fixed word lists; "-1" also counts as
// true. Anything else fails and leaves *value unchanged.
bool ParseBoolean(std::string_view text, bool* value) {
  const std::string t = base::ToLowerAscii(base::Trim(text));
  if (t == "true" || t == "t" || t == "1" || t == "-1" || t == "yes" || t == "y" || t == "是") {
    *value = true;
    return true;
  }
  if (t == "false" || t == "f" || t == "0" || t == "no" || t == "n" || t == "否") {
    *value = false;
    return true;
  }
  return false;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

// NULL gives "" for every kind. Currency and Boolean cells holding a number are formatted from it,
// and everything else falls back to ValueText.
std::string MemTable::CellText(const FieldDef& def, const Value& value) {
  if (IsNull(value)) return {};
  switch (def.kind) {
    case FieldKind::kCurrency:
      if (auto number = ValueNumber(value)) return base::NumberText(*number);
      break;
    case FieldKind::kBoolean:
      if (auto number = ValueNumber(value)) return *number != 0 ? "True" : "False";
      break;
    default:
      break;
  }
  return ValueText(value);
}

// NULL stays NULL for every kind, and an empty text becomes NULL for all but text and memo fields,
// so clearing a date or number cell writes NULL rather than failing.
bool MemTable::Convert(const FieldDef& def, const Value& value, Value* out, std::string* error) {
  if (IsNull(value)) {
    *out = Value{};
    return true;
  }
  const std::string* text = std::get_if<std::string>(&value);
  const bool text_kind = def.kind == FieldKind::kText || def.kind == FieldKind::kMemo;
  if (text && text->empty() && !text_kind) {
    *out = Value{};
    return true;
  }
  switch (def.kind) {
    case FieldKind::kText:
    case FieldKind::kMemo: {
      // Text fields longer than size are cut by UTF-8 characters, not bytes; memo fields are never
      // cut.
      std::string s = ValueText(value);
      if (def.kind == FieldKind::kText && def.size > 0 &&
          base::Utf8Length(s) > static_cast<size_t>(def.size)) {
        s = base::Utf8Left(s, static_cast<size_t>(def.size));
      }
      *out = std::move(s);
      return true;
    }
    case FieldKind::kCurrency: {
      double number = 0;
      if (text) {
        if (!base::ParseNumber(*text, &number)) {
          SetError(error, "“" + *text + "”不是有效的数值");
          return false;
        }
      } else if (auto n = ValueNumber(value)) {
        number = *n;
      } else {
        SetError(error, def.name + " 不是有效的数值");
        return false;
      }
      *out = number;
      return true;
    }
    case FieldKind::kDate:
    case FieldKind::kDateTime: {
      // Texts are parsed and other values go through ValueDate; both kinds are stored as formatted
      // text, with date-time using the longer pattern.
      base::CivilDate date;
      bool ok = false;
      if (text) {
        ok = base::ParseDate(*text, &date);
      } else if (auto day = ValueDate(value)) {
        date.year = day->year;
        date.month = day->month;
        date.day = day->day;
        ok = true;
      }
      if (!ok) {
        SetError(error, "“" + ValueText(value) + "”不是有效的日期");
        return false;
      }
      *out = base::FormatDate(date,
                              def.kind == FieldKind::kDate ? "yyyy-mm-dd" : "yyyy-mm-dd hh:nn:ss");
      return true;
    }
    case FieldKind::kBoolean: {
      bool flag = false;
      if (text) {
        if (!ParseBoolean(*text, &flag)) {
          SetError(error, "“" + *text + "”不是有效的逻辑值");
          return false;
        }
      } else if (auto n = ValueNumber(value)) {
        flag = *n != 0;
      } else {
        SetError(error, def.name + " 不是有效的逻辑值");
        return false;
      }
      *out = int64_t{flag ? 1 : 0};
      return true;
    }
    // A Blob is kept as it is; any other value is stored as the bytes of its text form.
    case FieldKind::kBinary:
      if (const auto* blob = std::get_if<Blob>(&value)) {
        *out = *blob;
      } else {
        std::string bytes = ValueText(value);
        *out = Blob(bytes.begin(), bytes.end());
      }
      return true;
  }
  // Reached only for a kind value outside the enum.
  return false;
}

}  // namespace mbtq::db
