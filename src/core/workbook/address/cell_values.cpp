/*
 * Picks and reshapes text for workbook cells. It selects '|'-separated pieces by a rule code,
 * keeps only number characters with an optional division by 100, and reads a sheet cell as plain
 * or display text.
 */
#include "core/workbook/address/cell_values.h"

#include "core/base/decimal_text.h"
#include "core/bureau/field_utils.h"
#include "core/sheet/format/number_format.h"

namespace mbtq::workbook {

// Pieces are numbered from 1, and n of 1 or less gives the first piece. Example: for "a|b|c" with
// n=2, start becomes 2 and the next bar is at 3, giving "b"; n=4 gives "". For the last piece the
// length is npos minus start, and substr clamps it to the end.
std::string PieceAt(std::string_view text, int n) {
  size_t start = 0;
  for (int i = 1; i < n; ++i) {
    const size_t bar = text.find('|', start);
    if (bar == std::string_view::npos) return {};
    start = bar + 1;
  }
  return std::string(text.substr(start, text.find('|', start) - start));
}

std::string FirstPiece(std::string_view text) { return PieceAt(text, 1); }

// An empty rule gives the whole text or the first piece, "1" gives the first piece, "2" gives the
// second, and any other rule goes to FieldOf with 2.
std::string ApplyValueRule(std::string_view text, std::string_view qzgz, bool whole_when_empty) {
  if (qzgz.empty()) return whole_when_empty ? std::string(text) : FirstPiece(text);
  if (qzgz == "1") return FirstPiece(text);
  if (qzgz == "2") return PieceAt(text, 2);
  return bureau::FieldOf(text, 2);
}

std::string NumberCharacters(std::string_view text) {
  std::string out;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '.' || c == '-') out += c;
  return out;
}

// "0" keeps only digits, '.' and '-'. "2" also divides by 100, so "12.5%" becomes "12.5" and then
// 0.125. Filtered text that does not parse, such as "1-2", is returned as filtered, and any other
// code leaves the text unchanged.
std::string ApplyDataFormat(std::string_view text, std::string_view sjgs) {
  if (sjgs != "0" && sjgs != "2") return std::string(text);
  const std::string digits = NumberCharacters(text);
  if (sjgs == "0" || digits.empty()) return digits;
  double value = 0;
  if (!base::ParseNumber(digits, &value)) return digits;
  return base::NumberText(value / 100);
}

std::string ConfiguredCellText(const sheet::Sheet& sheet, int row, int col, std::string_view sjgs) {
  // With "2", a missing cell gives "". A number whose format contains '%' gives its display text,
  // and every other case gives the plain text.
  if (sjgs == "2") {
    const sheet::Cell* cell = sheet.Find(row, col);
    if (cell == nullptr) return {};
    if (cell->type == sheet::CellType::kNumber &&
        sheet::StyleFormatCode(sheet.CellStyle(row, col)).find('%') != std::string_view::npos)
      return sheet.DisplayText(row, col);
  }
  return sheet.PlainText(row, col);
}

int ColumnIndexOf(std::string_view title) { return bureau::ColumnOf(title, -1); }

std::string RowCellText(const sheet::Sheet& sheet, int row, std::string_view title) {
  const int col = ColumnIndexOf(title);
  // An unknown title yields a negative column, and it gives "" just like a negative row.
  if (col < 0 || row < 0) return {};
  return sheet.DisplayText(row, col);
}

}  // namespace mbtq::workbook
