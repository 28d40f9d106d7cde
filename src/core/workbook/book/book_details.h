// The stamp-duty detail rows of the open report workbook: whether a sheet's rows carry them,
// and removing or renumbering a main row's details in the workbook and the shared cache.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/workbook/book/report_book.h"

namespace mbtq::workbook {

// Whether rows of the sheet carry linked detail rows: the stamp-duty function's main sheet.
bool HasLinkedDetails(const ReportBook& book, int sheet_index);

// Mode "all" or "slrxx": both detail sheets; "sjjsxx" (and any other mode): settlements only.
// The cache loses val<序号> only under the kinds whose sheet was cleaned, so a settlement
// removal keeps the counterparties' entry. One batch; the caller detaches data-changed
// handling around it. False with `error` when the removal failed.
bool RemoveLinkedDetails(ReportBook& book, const std::vector<std::string>& numbers,
                         std::string_view mode, std::string* error);
bool RemoveLinkedDetails(ReportBook& book, std::string_view xh, std::string_view mode,
                         std::string* error);

// A main row's 序号 changed: RenameDetailNo on the open workbook and the shared cache.
void RenameDetailNo(ReportBook& book, std::string_view old_no, std::string_view new_no);

}  // namespace mbtq::workbook
