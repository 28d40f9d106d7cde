// One run of the cell-change rules: the changed cell of the open workbook, its text, value and
// column title, and the reads and writes the rules make on its row (by column title or by
// fixed column). Amounts are written as "0.##" texts from unrounded values; a text that is no
// number reads as 0.
#pragma once

#include <string>
#include <string_view>

#include "core/sheet/cell_address.h"
#include "core/sheet/workbook.h"
#include "core/workbook/book/report_book.h"

namespace mbtq::workbook {

class CellRules;

struct RuleCell {
  ReportBook& book;
  CellRules& rules;
  sheet::Sheet& sheet;
  int row = 0;  // 0-based
  int col = 0;
  std::string text;      // the cell's text ("" when it does not exist)
  std::string value;     // the code part of the text (before the first "|")
  std::string title;     // the column's title in the column map ("" when none)
  std::string previous;  // the cell's text before the change, when known
  // The cells this change wrote (a paste): a code rule leaves the clerk's own values there.
  sheet::Range changed{0, 0, 0, 0};
  std::string message;  // shown once the run has ended
  bool select = false;  // the changed cell is selected after the message
  int select_row = -1;  // another cell to select instead (0-based); -1: none
  int select_col = -1;

  // --- by column title (the column map of the open template) ---
  int Col(std::string_view column_title) const;
  std::string Text(std::string_view column_title) const;
  std::string Value(std::string_view column_title) const;
  double Number(std::string_view column_title) const;
  void Put(std::string_view column_title, std::string text);
  void PutAmount(std::string_view column_title, double amount);
  void Clear(std::string_view column_title);
  // Empties a cell whose meaning depended on the changed code, unless the same change wrote it.
  void ClearDependent(std::string_view column_title);

  // --- by 0-based column ---
  std::string TextAt(int column) const;
  double NumberAt(int column) const;
  void PutAt(int column, std::string text);
  void PutAmountAt(int column, double amount);
  void PutNumberAt(int column, double number);
  void ClearAt(int column);
  void ClearDependentAt(int column);

  // Leaves a message; `select_cell` selects the changed cell after it.
  void Fail(std::string text, bool select_cell = false);
};

// An amount as the rules write it: at most two decimals, no trailing zeros.
std::string AmountText(double amount);

}  // namespace mbtq::workbook
