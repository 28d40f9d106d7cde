/*
 * Implements RuleCell's reads and writes. Each title-based member resolves its column with
 * ColumnIndexOf and forwards to a 0-based member. TextAt and every writer ignore a negative
 * column, so a title that resolves to no column reads as "" and writes nothing. Every write goes
 * to the rule's own row only.
 */
#include "core/workbook/rules/rule_cell.h"

#include <utility>

#include "core/base/decimal_text.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/checks/check_support.h"

namespace mbtq::workbook {
std::string AmountText(double amount) { return base::FormatRounded(2, amount); }

int RuleCell::Col(std::string_view column_title) const { return ColumnIndexOf(column_title); }

std::string RuleCell::Text(std::string_view column_title) const {
  return TextAt(Col(column_title));
}

std::string RuleCell::Value(std::string_view column_title) const {
  return FirstPiece(Text(column_title));
}

double RuleCell::Number(std::string_view column_title) const { return NumberAt(Col(column_title)); }

void RuleCell::Put(std::string_view column_title, std::string text) {
  PutAt(Col(column_title), std::move(text));
}

void RuleCell::PutAmount(std::string_view column_title, double amount) {
  PutAmountAt(Col(column_title), amount);
}

void RuleCell::Clear(std::string_view column_title) { ClearAt(Col(column_title)); }

void RuleCell::ClearDependent(std::string_view column_title) {
  ClearDependentAt(Col(column_title));
}

std::string RuleCell::TextAt(int column) const {
  if (column < 0) return {};
  return sheet.DisplayText(row, column);
}

double RuleCell::NumberAt(int column) const { return CellNumber(sheet, row, column); }

void RuleCell::PutAt(int column, std::string text) {
  if (column < 0) return;
  // An empty text clears the cell instead of storing an empty string.
  if (text.empty()) {
    sheet.ClearCell(row, column);
    return;
  }
  sheet.SetText(row, column, std::move(text));
}

void RuleCell::PutAmountAt(int column, double amount) { PutAt(column, AmountText(amount)); }

void RuleCell::PutNumberAt(int column, double number) {
  if (column >= 0) sheet.SetNumber(row, column, number);
}

void RuleCell::ClearAt(int column) {
  if (column >= 0) sheet.ClearCell(row, column);
}

void RuleCell::ClearDependentAt(int column) {
  // `many` is true only when the change covered more than one cell, such as a three-row paste. A
  // one-cell change always clears the dependent cell; inside a larger change, a cell the change
  // itself wrote keeps the clerk's value.
  const bool many = changed.bottom > changed.top || changed.right > changed.left;
  if (many && changed.Contains(row, column)) return;
  ClearAt(column);
}

void RuleCell::Fail(std::string text, bool select_cell) {
  message = std::move(text);
  // `select` stays true once any Fail asked for it, while `message` is replaced by the latest
  // text.
  select = select || select_cell;
}

}  // namespace mbtq::workbook
