// Pickers opened from a cell of the report workbook: which picker window a configuration entry
// names, the text its SetInfo receives, and the row's prerequisites.
#pragma once

#include <string>
#include <string_view>

#include "core/base/json_fwd.h"
#include "core/workbook/book/report_book.h"
#include "core/workbook/rules/editor_choice.h"

namespace mbtq::workbook {

struct PickerStart {
  std::string form_class;   // "" opens nothing
  std::string launch_json;  // the launch JSON: {"funname":"SetInfo","parm":...}
  std::string parm;
  std::string message;  // a missing prerequisite, shown before anything else
  // After the message: the cell to select (-1: none), or the selection to clear.
  int select_row = -1;
  int select_col = -1;
  bool clear_selection = false;
};

// The picker of a kPicker request on `sheet` of the open workbook. Before the grid input
// dialog the detail cache is marked with the kind and 序号 being edited.
PickerStart PickerLaunch(ReportBook& book, const EditorRequest& request, base::Json* cache);

}  // namespace mbtq::workbook
