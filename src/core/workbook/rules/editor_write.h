// Writing an in-cell editor's value into the cell it was opened over (never into a cell that
// became active meanwhile, never into a locked one).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/date_text.h"
#include "core/workbook/rules/editor_choice.h"

namespace mbtq::workbook {

// cbb_list: the chosen or typed text, cut by only-value; on the related-party entry form the
// choice also shows or hides the row's form sheets.
bool WriteListChoice(ReportBook& book, const EditorRequest& editor, std::string_view text);
// checkCBB_list: the checked items joined by the delimiter, or empty.
bool WriteCheckList(ReportBook& book, const EditorRequest& editor,
                    const std::vector<CheckItem>& items);
// dt_set: "yyyy-mm-dd" when ticked, else empty.
bool WriteDate(ReportBook& book, const EditorRequest& editor, bool checked,
               const base::CivilDate& date);
// edt_text: the text as typed.
bool WriteText(ReportBook& book, const EditorRequest& editor, std::string_view text);
// edt_val: a number, or empty; a text that is no number is refused with `message` and the
// cell keeps its value.
bool WriteNumber(ReportBook& book, const EditorRequest& editor, std::string_view text,
                 std::string* message);

}  // namespace mbtq::workbook
