/*
 * Removes the detail rows tied to rows of the stamp template's main sheet. DetailNumbers collects
 * the distinct 序号 values of a span of main rows. RemoveDetailRows deletes the rows of a detail
 * sheet whose first column holds one of them. RemoveLinkedDetails applies this to the settlement
 * sheet, and for some modes to the counterparty sheet, then drops the matching entries from the
 * shared detail cache. HasLinkedDetails tells whether a sheet is the main sheet these links come
 * from.
 */
#include "core/workbook/detail_removal.h"

#include <algorithm>
#include <exception>

#include "core/base/text_utils.h"
#include "core/bureau/session.h"
#include "core/workbook/cell_values.h"
#include "core/workbook/report_book.h"

namespace mbtq::workbook {
namespace {

// The 1-based first data row passed to DataFirstRow as its fallback for both detail sheets.
constexpr int kDetailFirstRowDefault = 2;

bool Listed(const std::vector<std::string>& numbers, const std::string& text) {
  return std::find(numbers.begin(), numbers.end(), text) != numbers.end();
}

// Removes the keys "val<number>" from the object under `kind`; number "3" drops "val3". A missing
// cache, a missing member or a member that is not an object is ignored.
void DropCacheEntries(base::Json* cache, const char* kind,
                      const std::vector<std::string>& numbers) {
  if (cache == nullptr || !cache->is_object()) return;
  const auto member = cache->find(kind);
  if (member == cache->end() || !member->is_object()) return;
  for (const std::string& number : numbers) member->erase("val" + number);
}

}  // namespace

// True only for the yhslfsycj template's main sheet, and false for an index out of range or a
// missing workbook.
bool HasLinkedDetails(const ReportBook& book, int sheet_index) {
  const sheet::Workbook* workbook = book.Book();
  if (workbook == nullptr || sheet_index < 0 || sheet_index >= workbook->SheetCount()) return false;
  return base::EqualsNoCase(book.sbxmdm(), "yhslfsycj") &&
         workbook->GetSheet(sheet_index).caption() == kStampMainSheet;
}

std::vector<std::string> DetailNumbers(const sheet::Sheet& main, int top, int bottom) {
  // The stamp template keeps 序号 in its first column; the column map says so when loaded.
  const int mapped = ColumnIndexOf("序号");
  // When the column map has no 序号, the first column is read.
  const int col = mapped >= 0 ? mapped : 0;
  std::vector<std::string> numbers;
  // Rows are 0-based and inclusive, and a negative top starts at 0. Empty numbers are skipped and
  // a repeated number is kept once, in the order first seen.
  for (int row = std::max(top, 0); row <= bottom; ++row) {
    std::string number = base::Trim(main.DisplayText(row, col));
    if (!number.empty() && !Listed(numbers, number)) numbers.push_back(std::move(number));
  }
  return numbers;
}

int RemoveDetailRows(sheet::Sheet& sheet, int first_row, const std::vector<std::string>& numbers) {
  if (numbers.empty()) return 0;
  const sheet::Range used = sheet.UsedRange();
  if (!used.IsValid()) return 0;
  // first_row is 1-based: 2 gives row index 1, and any value below 1 counts as 1.
  const int first = std::max(first_row, 1) - 1;
  // Whole runs of matching rows, bottom first, so the rows above keep their places.
  std::vector<std::pair<int, int>> runs;
  for (int row = first; row <= used.bottom; ++row) {
    if (!Listed(numbers, base::Trim(sheet.DisplayText(row, 0)))) continue;
    // A match at rows 3, 4, 5 and 8 gives the runs (3,3) and (8,1). Deleting (8,1) first leaves
    // rows 3 to 5 where they were for the next deletion.
    if (!runs.empty() && runs.back().first + runs.back().second == row) {
      ++runs.back().second;
    } else {
      runs.emplace_back(row, 1);
    }
  }
  if (runs.empty()) return 0;
  // Protection is lifted only for the deletions, and then the saved settings are put back whole.
  const sheet::SheetProtection kept = sheet.protection();
  sheet::SheetProtection open = kept;
  open.enabled = false;
  sheet.SetProtection(open);
  int deleted = 0;
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    sheet.DeleteRows(it->first, it->second);
    deleted += it->second;
  }
  sheet.SetProtection(kept);
  return deleted;
}

bool RemoveLinkedDetails(ReportBook& book, const std::vector<std::string>& numbers,
                         std::string_view mode, std::string* error) {
  sheet::Workbook* workbook = book.Book();
  if (workbook == nullptr || numbers.empty()) return true;
  // Counterparty rows and their slrxx cache entries are removed only for mode "all" or "slrxx".
  // Any other mode touches only the settlement sheet and the sjjsxx cache.
  const bool counterparties = mode == "all" || mode == "slrxx";
  try {
    // The batch groups every deletion and cache change. An exception thrown inside leaves this
    // scope and becomes false with its message in `error`.
    sheet::Batch batch(*workbook);
    if (sheet::Sheet* sheet = workbook->FindSheet(kSettlementSheet))
      RemoveDetailRows(*sheet, book.DataFirstRow(kSettlementSheet, kDetailFirstRowDefault),
                       numbers);
    if (counterparties) {
      if (sheet::Sheet* sheet = workbook->FindSheet(kCounterpartySheet))
        RemoveDetailRows(*sheet, book.DataFirstRow(kCounterpartySheet, kDetailFirstRowDefault),
                         numbers);
    }
    if (auto* shared = bureau::Session().Shared()) {
      DropCacheEntries(&shared->jsDetailCache, "sjjsxx", numbers);
      if (counterparties) DropCacheEntries(&shared->jsDetailCache, "slrxx", numbers);
    }
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}

bool RemoveLinkedDetails(ReportBook& book, std::string_view xh, std::string_view mode,
                         std::string* error) {
  // A blank or whitespace-only number removes nothing and counts as success.
  const std::string number = base::Trim(xh);
  if (number.empty()) return true;
  return RemoveLinkedDetails(book, std::vector<std::string>{number}, mode, error);
}

}  // namespace mbtq::workbook
