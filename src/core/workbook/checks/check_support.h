// What the check passes share: where a check failed, the message forms that name a cell, and
// cell texts read as numbers and dates the way the checks read them.
#pragma once

#include <string>
#include <string_view>

#include "core/base/date_text.h"
#include "core/sheet/workbook.h"

namespace mbtq::workbook {

// The first failure of a check: its text and the cell (0-based) it points at.
struct CheckFailure {
  bool failed = false;
  std::string message;
  int row = -1;
  int col = -1;
};

// printf-style text; the message forms are kept as the clerk has always seen them.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "第 %d 行 %d（%s） 列，" + `tail` for the 0-based cell.
std::string CellMessage(int row, int col, std::string_view tail);

// The cell as shown; "" outside the sheet (a negative column included).
std::string CellText(const sheet::Sheet& sheet, int row, int col);
bool CellFilled(const sheet::Sheet& sheet, int row, int col);
// A text read as a number; texts that are not numbers count 0.
double NumberOf(std::string_view text);
double CellNumber(const sheet::Sheet& sheet, int row, int col);
// A text read as a date (only its first ten characters count when it carries a time).
bool DateOf(std::string_view text, base::CivilDate* date);
int CompareDates(const base::CivilDate& a, const base::CivilDate& b);

inline CheckFailure Fail(std::string message, int row, int col) {
  return {true, std::move(message), row, col};
}

}  // namespace mbtq::workbook
