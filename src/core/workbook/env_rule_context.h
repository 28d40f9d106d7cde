// What one run of an environmental-sheet rule sees: the book, the changed row, the changed
// cell's title, text and value (its code part), and where the outcome goes.
#pragma once

#include <string>

#include "core/workbook/env_row.h"
#include "core/workbook/env_rules.h"
#include "core/workbook/report_book.h"

namespace mbtq::workbook {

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
