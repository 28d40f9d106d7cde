// Display text of cell values by their number format (General, decimals, thousands
// separators, percent, scientific, dates and times, text sections), as the clerk sees them.
#pragma once

#include <string>
#include <string_view>

#include "core/base/date_text.h"
#include "core/sheet/style.h"
#include "core/sheet/workbook.h"

namespace mbtq::sheet {

// The format code of a style: its own code, the built-in code of its id, or "General".
std::string_view StyleFormatCode(const Style& style);

// `x` by a format code such as "#,##0.00", "0%", "yyyy-mm-dd", "0.00;[Red]-0.00".
std::string FormatNumberByCode(double x, std::string_view code);
// A value by a format code: numbers as above, texts through a text section ("@"), Booleans
// "TRUE"/"FALSE", errors their code.
std::string FormatValue(const CellValue& value, std::string_view code);
// Whether the code shows numbers as dates or times.
bool IsDateFormat(std::string_view code);

// The cell as displayed.
std::string CellDisplayText(const Cell& cell, const Style& style);
// The cell as read by the system's rules: numbers "0.######", everything else as displayed.
std::string CellPlainText(const Cell& cell, const Style& style);

// Serial day numbers of the 1900 date system (1 = 1900-01-01, with the 1900-02-29 that
// never was as 60); the fraction is the time of day. False outside 0 .. 9999-12-31.
bool SerialToDate(double serial, base::CivilDate* date);
double DateToSerial(const base::CivilDate& date);

}  // namespace mbtq::sheet
