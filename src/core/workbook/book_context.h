// The filing context of the open report workbook window: its function and period, the
// current enterprise, the client's version and the configuration rows it opened.
#pragma once

#include "core/workbook/filing_context.h"
#include "core/workbook/report_book.h"

namespace mbtq::workbook {

FilingContext BookFilingContext(const ReportBook& book);

}  // namespace mbtq::workbook
