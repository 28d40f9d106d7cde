// What one run of an environmental-sheet rule sees: the book, the changed row, the changed
// cell's title, text and value (its code part), and where the outcome goes.
#pragma once

#include <string>

#include "core/workbook/book/report_book.h"
#include "core/workbook/env/env_row.h"

namespace mbtq::workbook {

// What a rule run leaves for the window after its batch.
struct EnvRuleOutcome {
  std::string message;  // to show after the batch; empty: none
  int select_row = -1;  // 0-based cell to select afterwards; -1: keep the selection
  int select_col = -1;
};

struct EnvRuleContext {
  ReportBook& book;
  EnvRow r;
  int col;
  std::string title;
  std::string text;
  std::string value;
  EnvRuleOutcome* out;
};

// The rules of "大气、水".
void AirWaterRule(const EnvRuleContext& c);

}  // namespace mbtq::workbook
