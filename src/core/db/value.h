// Values held by in-memory datasets: one typed cell per column, with the text and date forms
// that lists, log lines and filters read from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mbtq::db {

using Blob = std::vector<unsigned char>;
// NULL, integer, real, text or blob, as SQLite stored the cell.
using Value = std::variant<std::monostate, int64_t, double, std::string, Blob>;
using Row = std::vector<Value>;

// One column of a result: its name, the type its table declared ("" for expressions) and
// whether that type makes it a date field.
struct Field {
  std::string name;
  std::string declared_type;
  bool is_date = false;
};

// A calendar day, as date fields and date filter values compare.
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
  auto operator<=>(const Date&) const = default;
};

// DATE, DATETIME and TIMESTAMP (any case, with or without a size) declare date fields.
bool IsDateType(std::string_view declared_type);

bool IsNull(const Value& value);
// The text form: integers in decimal, reals with up to 15 significant digits, text and blobs
// as their bytes, NULL as "".
std::string ValueText(const Value& value);
// The numeric value of numbers and of text that holds a whole number literal.
std::optional<double> ValueNumber(const Value& value);
// The day a date value stands for: text beginning with "yyyy-mm-dd" (or "yyyy/mm/dd"), a real
// Julian day number, or an integer count of Unix seconds (SQLite's date conventions).
std::optional<Date> ValueDate(const Value& value);
// "yyyy-mm-dd".
std::string DateText(const Date& date);
// Parses "yyyy-mm-dd" (a longer text may follow: a time part).
std::optional<Date> ParseDate(std::string_view text);

}  // namespace mbtq::db
