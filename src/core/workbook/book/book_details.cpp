/*
 * Removes or renumbers the stamp-duty detail rows that hang on a main row's 序号 in the open
 * ReportBook. HasLinkedDetails tells a caller whether a sheet's rows have such details.
 * RemoveLinkedDetails deletes the matching rows from the settlement sheet, and for the
 * counterparty modes also from the counterparty sheet, then drops the matching entries of the
 * session's shared detail cache. RenameDetailNo hands the book's detail sheets and the shared
 * cache to the workbook-level overload.
 */
#include "core/workbook/book/book_details.h"

#include <exception>

#include "core/base/json.h"
#include "core/base/text_utils.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/workbook/book/detail_removal.h"
#include "core/workbook/book/detail_rows.h"

namespace mbtq::workbook {
namespace {

// Used when the book has no configured first data row for a detail sheet: row 2 (1-based), just
// under the header.
constexpr int kDetailFirstRowDefault = 2;

// Erases cache[kind]["val" + number] for each number; a missing or non-object cache or kind member
// changes nothing, and a number without an entry is simply skipped by the keyed erase.
void DropCacheEntries(base::Json* cache, const char* kind,
                      const std::vector<std::string>& numbers) {
  if (cache == nullptr || !cache->is_object()) return;
  const auto member = cache->find(kind);
  if (member == cache->end() || !member->is_object()) return;
  for (const std::string& number : numbers) member->erase("val" + number);
}

}  // namespace

bool HasLinkedDetails(const ReportBook& book, int sheet_index) {
  const sheet::Workbook* workbook = book.Book();
  // An index outside the workbook's sheets reports no linked details instead of reaching GetSheet.
  if (workbook == nullptr || sheet_index < 0 || sheet_index >= workbook->SheetCount()) return false;
  return base::EqualsNoCase(book.sbxmdm(), "yhslfsycj") &&
         workbook->GetSheet(sheet_index).caption() == kStampMainSheet;
}

bool RemoveLinkedDetails(ReportBook& book, const std::vector<std::string>& numbers,
                         std::string_view mode, std::string* error) {
  sheet::Workbook* workbook = book.Book();
  if (workbook == nullptr || numbers.empty()) return true;
  // Any other mode, "sjjsxx" included, cleans the settlement sheet and its cache kind only.
  const bool counterparties = mode == "all" || mode == "slrxx";
  try {
    sheet::Batch batch(*workbook);
    if (sheet::Sheet* sheet = workbook->FindSheet(kSettlementSheet))
      RemoveDetailRows(*sheet, book.DataFirstRow(kSettlementSheet, kDetailFirstRowDefault),
                       numbers);
    if (counterparties) {
      if (sheet::Sheet* sheet = workbook->FindSheet(kCounterpartySheet))
        RemoveDetailRows(*sheet, book.DataFirstRow(kCounterpartySheet, kDetailFirstRowDefault),
                         numbers);
    }
    // Without a shared object the sheets are still cleaned and only the cache step is skipped.
    if (auto* shared = bureau::Session().Shared()) {
      DropCacheEntries(&shared->jsDetailCache, "sjjsxx", numbers);
      if (counterparties) DropCacheEntries(&shared->jsDetailCache, "slrxx", numbers);
    }
  } catch (const std::exception& e) {
    // Any exception from the sheet or cache work becomes a false result, with its text in `error`
    // when one was given.
    if (error) *error = e.what();
    return false;
  }
  return true;
}

bool RemoveLinkedDetails(ReportBook& book, std::string_view xh, std::string_view mode,
                         std::string* error) {
  // A blank or whitespace-only 序号 removes nothing and reports success.
  const std::string number = base::Trim(xh);
  if (number.empty()) return true;
  return RemoveLinkedDetails(book, std::vector<std::string>{number}, mode, error);
}

void RenameDetailNo(ReportBook& book, std::string_view old_no, std::string_view new_no) {
  if (book.Book() == nullptr) return;
  RenameDetailNo(*book.Book(), DetailSheetsOf(book), old_no, new_no, &SharedDetailCache());
}

}  // namespace mbtq::workbook
