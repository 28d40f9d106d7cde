// Which in-cell editor opens over the active cell, with what options and rules: the
// dispatcher of the workbook window, decided from the template configuration, the code
// tables and the workbook itself.
#pragma once

#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/sheet/workbook.h"
#include "core/workbook/book/report_book.h"
#include "core/workbook/rules/value_entry.h"

namespace mbtq::workbook {

enum class EditorKind {
  kNone,       // nothing opens (locked cell, no list, an error)
  kNumber,     // edt_val
  kText,       // edt_text
  kList,       // cbb_list
  kDate,       // dt_set
  kCheckList,  // checkCBB_list
  kPicker      // a picker window (the entry tells which)
};

// More options than the multi-choice list can show.
inline constexpr size_t kMaxCheckOptions = 64;

struct EditorRequest {
  EditorKind kind = EditorKind::kNone;
  // The cell the editor writes into (the top-left cell of a merged area).
  int sheet = 0;
  int row = 0;
  int col = 0;
  std::vector<std::string> options;    // kList
  int choice = -1;                     // kList: the option the cell holds, -1 none
  std::vector<CheckItem> check_items;  // kCheckList
  bool must_choose = true;             // kList: a drop-down list whose first item is empty
  bool only_val = false;
  std::string delimiter = ";";
  NumberRules number;  // kNumber
  int min_width = 0;
  std::string text;           // kNumber, kText, kList (editable): the starting text
  std::string date;           // kDate: "yyyy-mm-dd" the picker shows
  bool date_checked = false;  // kDate: the cell holds a date
  // Shown before anything opens (a prerequisite, too many options).
  std::string message;
  // After `message`: the cell to select instead (-1: none).
  int select_row = -1;
  int select_col = -1;
  base::Json entry;  // kPicker: the configuration entry that names the picker
  std::string pzdm;  // the entry's list or picker code
};

EditorRequest ChooseEditor(ReportBook& book, int sheet, int row, int col);

// The options of an in-workbook list (`sheetinfo` of an infile entry): value (and "=" and
// text) of each source row that passes the condition groups, until the first empty value.
std::vector<std::string> InfileOptions(const sheet::Workbook& book, const base::Json& sheetinfo,
                                       int row_limit);

}  // namespace mbtq::workbook
