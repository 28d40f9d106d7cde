/*
 * Implements the shared cell readers and message builders of the checks. Every reader treats a
 * negative row or column as outside the sheet and answers empty, false or zero without touching
 * the sheet. A number comes straight from a numeric cell, otherwise from the shown text, and text
 * that does not parse counts as 0, so by number alone a blank and a zero look the same.
 */
#include "core/workbook/checks/check_support.h"

#include <cstdarg>
#include <cstdio>
#include <tuple>
#include <vector>

#include "core/base/decimal_text.h"
#include "core/base/text_utils.h"

namespace mbtq::workbook {

std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // vsnprintf uses up the va_list it is given, so the size is measured on a copy; the second call
  // writes into the string's buffer with one extra slot for the terminator.
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

std::string CellMessage(int row, int col, std::string_view tail) {
  return Printf("第 %d 行 %d（%s） 列，", row + 1, col + 1, base::ColumnLetters(col + 1).c_str()) +
         std::string(tail);
}

std::string CellText(const sheet::Sheet& sheet, int row, int col) {
  if (row < 0 || col < 0) return {};
  return sheet.DisplayText(row, col);
}

bool CellFilled(const sheet::Sheet& sheet, int row, int col) {
  if (row < 0 || col < 0) return false;
  const sheet::Cell* cell = sheet.Find(row, col);
  if (cell == nullptr || cell->type == sheet::CellType::kEmpty) return false;
  return !sheet.DisplayText(row, col).empty();
}

double NumberOf(std::string_view text) {
  double value = 0;
  return base::ParseNumber(text, &value) ? value : 0;
}

double CellNumber(const sheet::Sheet& sheet, int row, int col) {
  if (row < 0 || col < 0) return 0;
  const sheet::Cell* cell = sheet.Find(row, col);
  if (cell == nullptr) return 0;
  if (cell->type == sheet::CellType::kNumber) return cell->number;
  return NumberOf(sheet.DisplayText(row, col));
}

bool DateOf(std::string_view text, base::CivilDate* date) {
  const std::string trimmed = base::Trim(text);
  if (base::ParseDate(trimmed, date)) return true;
  // A text longer than ten characters that fails as a whole is tried again on its first ten
  // characters, so a date followed by a time still parses.
  return trimmed.size() > 10 && base::ParseDate(std::string_view(trimmed).substr(0, 10), date);
}

int CompareDates(const base::CivilDate& a, const base::CivilDate& b) {
  const auto ka = std::tie(a.year, a.month, a.day);
  const auto kb = std::tie(b.year, b.month, b.day);
  return ka < kb ? -1 : (kb < ka ? 1 : 0);
}

}  // namespace mbtq::workbook
