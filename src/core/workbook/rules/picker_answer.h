// Picker answers arriving at the report workbook window (codes 11 and 12): where each answer
// is written, in the workbook and in the detail cache.
#pragma once

#include <string>
#include <string_view>

#include "core/base/json.h"
#include "core/base/notice_code.h"
#include "core/workbook/book/report_book.h"

namespace mbtq::workbook {

// Where an answer lands: the entry that opened the picker and the active cell at the time.
struct PickerTarget {
  base::Json entry;
  std::string pzdm;
  int sheet = 0;
  int row = -1;
  int col = -1;
};

// The answer of a grid input dialog or tax-source choice (code 12).
struct TRGridInfo {
  std::string sSbxm;  // the function's sbxmdm
  std::string sType;  // the picker code
  std::string sXh;    // the row's 序号 (stamp duty only)
  std::string sVal;   // the answer text
};

// Writes a picker's answer: code 11 into the active cell or, for a position, the entry's
// columns of the active row; code 12 into the detail cache and, on the stamp-duty sheet, into
// the detail rows and the main row. False (logged, nothing changed) for an answer that cannot
// be used or another code.
bool ApplyPickerAnswer(ReportBook& book, const PickerTarget& target, base::NoticeCode code,
                       std::string_view text, base::Json* cache);

}  // namespace mbtq::workbook
