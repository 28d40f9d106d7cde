// The filing context of the open report workbook window: its function and period, the
// current enterprise, the client's version and the configuration rows it opened.
#pragma once

#include "core/workbook/book/report_book.h"
#include "core/workbook/registry/filing_context.h"

namespace mbtq::workbook {

FilingContext BookFilingContext(const ReportBook& book);

}  // namespace mbtq::workbook
