// The checks of particular templates, beside the generic ones of their check entries: the
// environmental, vehicle, vessel, stamp-duty and entrusted-collection row rules, duplicate
// keys and the related-party report's cross-table rules.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/sheet/workbook.h"
#include "core/workbook/checks/check_support.h"
#include "core/workbook/registry/filing_context.h"

namespace mbtq::workbook {

// What the rules remember of a sheet's earlier rows; emptied for each sheet.
struct SheetMemory {
  std::unordered_map<std::string, int> keys;     // duplicate key -> first row (1-based)
  std::unordered_map<std::string, int> sources;  // air/water tax source and month -> row
  struct Emission {
    std::vector<int> rows;  // 1-based
    double amount = 0;
  };
  std::unordered_map<std::string, Emission> emissions;  // 税源编号 and 月份
  CheckFailure pending;  // a failure that lets the remaining rows still be examined
};

// The template's rules for one data row (0-based `row`).
CheckFailure TemplateRowRules(const FilingContext& context, const sheet::Sheet& sheet, int row,
                              SheetMemory& memory);

// The per-row rules and duplicate keys for one data row.
CheckFailure PerRowRules(const FilingContext& context, const sheet::Sheet& sheet, int row,
                         SheetMemory& memory);

// The related-party report's rules over a whole sheet; may correct G000000's answers.
CheckFailure RelatedPartySheetRules(const FilingContext& context, sheet::Workbook& book,
                                    sheet::Sheet& sheet);

}  // namespace mbtq::workbook
