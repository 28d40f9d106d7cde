/*
 * Parses one "SHEET!CELL=VALUE" assignment and writes it into the workbook: first the sheet
 * caption, plain or quoted, then the cell address, then the value. The value's kind is chosen from
 * its first character and its content.
 */
#include "set_cells.h"

#include <charconv>

#include "core/sheet/cell_address.h"

namespace mbtq::tools {

using namespace mbtq::sheet;

bool ApplyAssignment(Workbook& book, std::string_view a, std::string* error) {
  auto fail = [&](std::string text) {
    *error = std::move(text) + ": " + std::string(a);
    return false;
  };
  std::string caption;
  size_t pos = 0;
  if (!a.empty() && a[0] == '\'') {
    // Quoted caption; '' stands for one quote.
    for (pos = 1; pos < a.size(); ++pos) {
      if (a[pos] == '\'') {
        if (pos + 1 < a.size() && a[pos + 1] == '\'') {
          caption += '\'';
          ++pos;
          continue;
        }
        break;
      }
      caption += a[pos];
    }
    // After the loop, pos is at the closing quote, and '!' must follow it directly; for example
    // "'It''s'!A1=1" gives the caption It's.
    if (pos >= a.size() || pos + 1 >= a.size() || a[pos + 1] != '!') return fail("bad sheet name");
    pos += 2;
  } else {
    // An unquoted caption is everything before the first '!'.
    size_t bang = a.find('!');
    if (bang == std::string_view::npos) return fail("expected SHEET!CELL=VALUE");
    caption = std::string(a.substr(0, bang));
    pos = bang + 1;
  }
  // The first '=' after the address splits it from the value, so "S!C3==SUM(A1:A2)" gives the
  // value "=SUM(A1:A2)".
  size_t eq = a.find('=', pos);
  if (eq == std::string_view::npos) return fail("expected SHEET!CELL=VALUE");
  int row = 0, col = 0;
  if (!ParseCellName(a.substr(pos, eq - pos), &row, &col)) return fail("bad cell address");
  Sheet* sheet = book.FindSheet(caption);
  if (!sheet) return fail("no sheet named \"" + caption + "\"");
  std::string_view value = a.substr(eq + 1);
  // The checks run in order: formula, quoted text, empty, exact-case TRUE or FALSE, number, and
  // otherwise text.
  if (!value.empty() && value[0] == '=') {
    if (value.size() == 1) return fail("empty formula");
    sheet->SetFormula(row, col, std::string(value.substr(1)));
    return true;
  }
  if (!value.empty() && value[0] == '\'') {
    sheet->SetText(row, col, std::string(value.substr(1)));
    return true;
  }
  if (value.empty()) {
    sheet->ClearCell(row, col);
    return true;
  }
  if (value == "TRUE" || value == "FALSE") {
    sheet->SetBoolean(row, col, value == "TRUE");
    return true;
  }
  double x = 0;
  // The number must take up the whole value, so "12.5" becomes a number, "12abc" stays text, and
  // "0012" becomes 12 unless it is written as '0012.
  auto r = std::from_chars(value.data(), value.data() + value.size(), x);
  if (r.ec == std::errc() && r.ptr == value.data() + value.size())
    sheet->SetNumber(row, col, x);
  else
    sheet->SetText(row, col, std::string(value));
  return true;
}

}  // namespace mbtq::tools
