// The related-party report's form sheets follow the clerk's Y/N choices on its entry form:
// a "Y" shows the sheets whose caption starts with the row's seven-character form code.
#pragma once

#include <string_view>

#include "core/sheet/workbook.h"

namespace mbtq::workbook {

inline constexpr std::string_view kRelatedPartyForm = "企业年度关联业务往来报告表填报表单";

// After `written` went into row `row` of the entry form: shows or hides the sheets of the
// row's form code (column A). Four sheets are never switched. Nothing happens on other sheets.
void SwitchRelatedPartySheets(sheet::Workbook& book, const sheet::Sheet& form, int row,
                              std::string_view written);

// Whether the checks and the request take `sheet` of the related-party report: the entry form
// always; another sheet when a row 4..25 of the form carries its seven-character code in
// column A and "Y" as the first character of column C.
bool RelatedPartySheetChosen(const sheet::Workbook& book, const sheet::Sheet& sheet);

}  // namespace mbtq::workbook
