/*
 * Deletes a clerk's selection of data rows from one sheet of the open workbook. DeleteSelectedRows
 * puts the two selection ends in order and reads the sheet's DataFirstRow from the template entry.
 * It refuses when the entry is missing or the selection lies wholly above it, trims the top to the
 * first data row, and asks for confirmation. The helper DeleteRows then works inside one batch:
 * first it removes the linked detail rows while the selected rows still exist, then it deletes the
 * rows with the sheet's protection lifted and restores it.
 */
#include "core/workbook/book/row_deletion.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/base/json.h"
#include "core/base/messages.h"
#include "core/workbook/book/book_details.h"
#include "core/workbook/book/detail_removal.h"
#include "core/workbook/book/report_book.h"
#include "core/workbook/registry/template_config.h"

namespace mbtq::workbook {
namespace {

constexpr char kNotDeletable[] = "当前选择行不可删除！";

std::string FailureText(std::string_view error) {
  return "无法删除指定行，请联系客服热线" + std::string(base::kHotline) + "！" + std::string(error);
}

// Takes 0-based rows and shows them 1-based. For example, top 4 and bottom 6 asks about rows 5 to
// 7.
std::string Question(int top, int bottom) {
  if (top == bottom) return "是否确认需要删除第 " + std::to_string(top + 1) + " 行信息";
  return "是否确认需要删除第 " + std::to_string(top + 1) + " 到 " + std::to_string(bottom + 1) +
         " 行信息";
}

// kMissing means the sheet has no DataFirstRow entry, so it is treated as having no deletable
// rows. kBroken means the entry exists but is not an integer of at least 1.
enum class FirstRow { kFound, kMissing, kBroken };

// The sheet's DataFirstRow (1-based) from the template's entry.
FirstRow DataFirstRowOf(const ReportBook& book, std::string_view caption, int* row,
                        std::string* error) {
  const base::Json* value = SheetMember(book.jsTemplate(), "DataFirstRow", caption);
  if (value == nullptr) return FirstRow::kMissing;
  if (!ConfigInt(*value, row) || *row < 1) {
    *error = "DataFirstRow：" + value->dump();
    return FirstRow::kBroken;
  }
  return FirstRow::kFound;
}

void DeleteRows(ReportBook& book, const RowSelection& rows, bool linked, RowDeletionView* view) {
  sheet::Workbook& workbook = *book.Book();
  sheet::Sheet& sheet = workbook.GetSheet(rows.sheet);
  sheet::Batch batch(workbook);
  if (linked) {
    std::string error;
    // Reads the detail numbers from the selected rows before they are deleted. A failure is thrown
    // so DeleteSelectedRows can report it as kFailed.
    if (!RemoveLinkedDetails(book, DetailNumbers(sheet, rows.top, rows.bottom), "all", &error))
      throw std::runtime_error(error);
  }
  const sheet::SheetProtection kept = sheet.protection();
  sheet::SheetProtection open = kept;
  open.enabled = false;
  sheet.SetProtection(open);
  // The count is inclusive of both ends; rows 4 through 6 give 3.
  sheet.DeleteRows(rows.top, rows.bottom - rows.top + 1);
  sheet.SetProtection(kept);
  if (view) view->ClearSelection(rows.sheet);
}

}  // namespace

RowDeletion DeleteSelectedRows(ReportBook& book, const RowSelection& selection,
                               RowDeletionView* view) {
  const base::WindowRef owner = book.Owner();
  sheet::Workbook* workbook = book.Book();
  if (workbook == nullptr || selection.sheet < 0 || selection.sheet >= workbook->SheetCount()) {
    base::ShowMsg(owner, kNotDeletable);
    return RowDeletion::kRefused;
  }
  RowSelection rows = selection;
  if (rows.top > rows.bottom) std::swap(rows.top, rows.bottom);
  int first_row = 0;
  std::string error;
  try {
    switch (DataFirstRowOf(book, workbook->GetSheet(rows.sheet).caption(), &first_row, &error)) {
      case FirstRow::kMissing:
        base::ShowMsg(owner, kNotDeletable);
        return RowDeletion::kRefused;
      case FirstRow::kBroken:
        base::ShowMsg(owner, FailureText(error));
        return RowDeletion::kFailed;
      case FirstRow::kFound:
        break;
    }
  } catch (const std::exception& e) {
    base::ShowMsg(owner, FailureText(e.what()));
    return RowDeletion::kFailed;
  }
  // The trimming works like this: with DataFirstRow 5 the first deletable index is 4. A selection
  // of 2..6 becomes 4..6, while a selection of 0..3 is refused.
  const int first = first_row - 1;
  if (rows.bottom < first) {
    base::ShowMsg(owner, kNotDeletable);
    return RowDeletion::kRefused;
  }
  rows.top = std::max(rows.top, first);
  if (!base::AskYesNo(owner, Question(rows.top, rows.bottom))) return RowDeletion::kDeclined;

  const bool linked = HasLinkedDetails(book, rows.sheet);
  // Data-change handling is off only when linked details exist. It is switched back on after the
  // deletion whether it succeeded or threw, because the exception is caught in between.
  if (linked && view) view->DetachDataChanged();
  RowDeletion outcome = RowDeletion::kDeleted;
  try {
    DeleteRows(book, rows, linked, view);
  } catch (const std::exception& e) {
    error = e.what();
    outcome = RowDeletion::kFailed;
  }
  if (linked && view) view->AttachDataChanged();
  if (outcome == RowDeletion::kFailed) base::ShowMsg(owner, FailureText(error));
  return outcome;
}

}  // namespace mbtq::workbook
