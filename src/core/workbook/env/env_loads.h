// Loading the quick selection's answers into an environmental-tax computation sheet: one row
// per tax source and month of the filing period (code 121), the chosen saved rows (123) and
// the last month's saved rows spread over the period (124). Each load resets the workbook,
// writes in one batch and leaves the active row below the last row written; an answer that
// cannot be used leaves the workbook untouched and is kept in logs/Err.txt.
#pragma once

#include <string_view>
#include <vector>

#include "core/base/date_text.h"
#include "core/base/json_fwd.h"
#include "core/workbook/book/report_book.h"

namespace mbtq::workbook {

// The first days of the months from `sssq_q` to `sssq_z` (at least one) in which a source
// with these validity texts is valid. A start that is no date counts as now, an end that is
// no date as the zero date (valid nowhere); a period bound that is no date as the zero date.
std::vector<base::CivilDate> SourceMonths(std::string_view valid_from, std::string_view valid_to,
                                          std::string_view sssq_q, std::string_view sssq_z,
                                          const base::Clock& clock = {});

// Code 121: `text` is the JSON array of the checked tax-source records.
bool LoadSourcesByMonth(ReportBook& book, std::string_view text);
// Code 123: jsChosenSources, one row per element.
bool LoadChosenRows(ReportBook& book);
// Code 124: jsChosenSources, each element in every month of the period its source is valid.
bool LoadChosenRowsByMonth(ReportBook& book);

}  // namespace mbtq::workbook
