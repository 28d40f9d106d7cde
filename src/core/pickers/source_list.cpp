/*
 * Defines the tax-source list's column sets for each report form and sorts the list's rows.
 * SourceColumnsFor maps a form code, ignoring case, to one of three static tables, and
 * SourceRowTexts walks that table to build a row. ClickSourceHeader updates the session's
 * ListSort, and SortSourceRows reorders row indexes by it, so the sort outlives the window.
 */
#include "core/pickers/source_list.h"

#include <algorithm>

#include "core/base/case_fold.h"
#include "core/base/json.h"
#include "core/base/text_utils.h"
#include "core/bureau/env_rows.h"
#include "core/workbook/registry/column_titles.h"

namespace mbtq::pickers {
namespace {

using Columns = std::vector<SourceColumn>;

const Columns& AirWater() {
  // Each entry gives caption, width, the record's member, and whether the value is shown by its
  // display text. The static is built on first use and lives for the run, so the returned
  // reference stays valid.
  static const Columns columns = {
      {"排放口税源编号", 200, workbook::kColTaxSourceNo, false},
      {"税源有效期起", 120, workbook::kColValidFrom, false},
      {"税源有效期止", 120, workbook::kColValidTo, false},
      {"征收品目", 200, workbook::kColPollutantName, true},
      {"征收子目", 200, workbook::kColLevySubitem, true},
      {"污染物排放量计算方法", 200, workbook::kColEmissionMethod, true},
      {"排放口编号", 150, workbook::kColOutletNo, false},
      {"排放口名称", 200, workbook::kColOutletName, false},
  };
  return columns;
}

const Columns& SolidWaste() {
  static const Columns columns = {
      {"排放口税源编号", 200, workbook::kColTaxSourceNo, false},
      {"税源有效期起", 120, workbook::kColValidFrom, false},
      {"税源有效期止", 120, workbook::kColValidTo, false},
      {"征收品目", 200, workbook::kColPollutantName, true},
      {"征收子目", 200, workbook::kColLevySubitem, true},
      {"贮存情况", 200, workbook::kColWasteStorage, false},
      {"处置情况", 200, workbook::kColWasteDisposal, false},
      {"综合利用情况", 200, workbook::kColWasteUse, true},
      {"排放口编号", 200, workbook::kColOutletNo, false},
      {"排放口名称", 200, workbook::kColOutletName, false},
  };
  return columns;
}

const Columns& Noise() {
  static const Columns columns = {
      {"排放口税源编号", 200, workbook::kColTaxSourceNo, false},
      {"税源有效期起", 120, workbook::kColValidFrom, false},
      {"税源有效期止", 120, workbook::kColValidTo, false},
      {"是否昼夜产生", 100, workbook::kColNoiseDayNight, false},
      {"标准值--昼间（6时至22时）", 200, workbook::kColNoiseStandardDay, false},
      {"标准值--夜间（22时至次日6时）", 200, workbook::kColNoiseStandardNight, false},
      {"排放口编号", 200, workbook::kColOutletNo, false},
      {"排放口名称", 200, workbook::kColOutletName, false},
  };
  return columns;
}

// Case-insensitive ordinal comparison of two texts.
int CompareText(std::string_view a, std::string_view b) {
  // Both texts are case-folded and then compared bytewise, giving -1, 0 or 1.
  const std::string x = base::FoldCase(a);
  const std::string y = base::FoldCase(b);
  return x < y ? -1 : y < x ? 1 : 0;
}

}  // namespace

const std::vector<SourceColumn>& SourceColumnsFor(std::string_view sbbddm) {
  static const Columns none;
  // The air and water forms share one column set.
  if (base::EqualsNoCase(sbbddm, "hbsdqsjsb") || base::EqualsNoCase(sbbddm, "hbscycsjsb"))
    return AirWater();
  if (base::EqualsNoCase(sbbddm, "hbsgfjsb")) return SolidWaste();
  if (base::EqualsNoCase(sbbddm, "hbszcjsb")) return Noise();
  // Any other form gets the empty static table, so its rows hold only the "0" text.
  return none;
}

std::vector<std::string> SourceRowTexts(const base::Json& record, std::string_view sbbddm) {
  std::vector<std::string> texts{base::MemberText(record, "0")};
  for (const SourceColumn& column : SourceColumnsFor(sbbddm))
    texts.push_back(column.display ? bureau::CodeDisplayValue(record, column.key, false)
                                   : base::MemberText(record, column.key));
  return texts;
}

void ClickSourceHeader(int column) {
  bureau::ListSort& sort = bureau::Session().QuickSourceSort();
  sort.column = column;
  // The direction flips whichever column is clicked: 0 and -1 become 1, and 1 becomes -1. E.g.
  // clicking column 2 twice sorts it ascending, then descending; a third click, on column 4, sorts
  // that column ascending.
  sort.direction = sort.direction != 1 ? 1 : -1;
}

void SortSourceRows(const std::vector<std::vector<std::string>>& texts,
                    const bureau::ListSort& sort, std::vector<size_t>* order) {
  if (sort.direction == 0) return;
  const auto cell = [&](size_t row) -> std::string_view {
    const auto& line = texts[row];
    // A sort column out of range for the row compares as an empty text.
    return sort.column >= 0 && static_cast<size_t>(sort.column) < line.size() ? line[sort.column]
                                                                              : "";
  };
  std::stable_sort(order->begin(), order->end(), [&](size_t a, size_t b) {
    // Multiplying by the direction turns -1 into a descending order.
    return CompareText(cell(a), cell(b)) * sort.direction < 0;
  });
}

}  // namespace mbtq::pickers
