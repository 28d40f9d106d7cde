/*
 * Handles the 子目 choice on the 产权转移书据 row of the shown filing sheet. SubItemDropDownAt decides
 * whether a clicked cell opens the choice, DropDownLeft keeps the list inside the window,
 * SelectionText gives the label of the selected cell, and ChooseSubItem writes the chosen 子目 and
 * its rate into FilingDetails and the sheet.
 */
#include "core/ledger/filing_subitem.h"

#include <exception>

#include "core/base/json.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/ledger/code_tables.h"
#include "core/ledger/filing_rows.h"
#include "core/ledger/filing_sheet.h"

namespace mbtq::ledger {

bool SubItemDropDownAt(const sheet::Sheet& sheet, int sub_item_row, int row, int col) {
  // A SubItemRow of 0 means no such row; otherwise only the 子目 cell of that row opens, and only
  // while the cell to its left still holds the transfer text.
  if (sub_item_row <= kFirstFilingRow - 1 || row != sub_item_row || col != kSubItemColumn)
    return false;
  const sheet::Cell* item = sheet.Find(row, kSubItemColumn - 1);
  return item != nullptr && item->type == sheet::CellType::kText && item->text == kTransferItemText;
}

int DropDownLeft(int cell_left, int parent_width) {
  // A list that would pass the right edge is aligned to the edge minus the margin.
  if (cell_left + kDropDownWidth > parent_width)
    return parent_width - kDropDownMargin - kDropDownWidth;
  return cell_left;
}

SelectionLabel SelectionText(const sheet::Sheet& sheet, int row, int col) {
  const sheet::CellRef first = sheet.MergeTopLeft(row, col);
  const sheet::Cell* cell = sheet.Find(first.row, first.col);
  const std::string content = cell != nullptr && cell->HasFormula()
                                  ? "=" + cell->formula
                                  : sheet.DisplayText(first.row, first.col);
  SelectionLabel label;
  label.text = "选中内容：" + content;
  // The hint shows "code|text" values with a space instead of the bar.
  label.hint = base::ReplaceAll(label.text, "|", " ");
  return label;
}

bool ChooseSubItem(LedgerState* state, sheet::Workbook* book, const std::string& chosen,
                   const RateLookup& lookup) {
  try {
    base::Json& rows = state->FilingDetails;
    // The sheet row maps to the JSON position; if that row is no longer the transfer row, the
    // first transfer row is used.
    const int at = state->SubItemRow - kFirstFilingRow;
    base::Json* row = nullptr;
    if (at >= 0 && static_cast<size_t>(at) < rows.size() &&
        base::MemberText(rows[at], "zspm_dm") == kTransferItem) {
      row = &rows[at];
    } else {
      for (base::Json& candidate : rows) {
        if (base::MemberText(candidate, "zspm_dm") != kTransferItem) continue;
        row = &candidate;
        break;
      }
    }
    if (row == nullptr) {
      base::ShowMsg(nullptr, "无法设置“101110200|产权转移书据”数据！");
      return false;
    }
    (*row)["zszmmc"] = chosen;
    (*row)["zszm_dm"] = CodeOf(chosen);
    sheet::Sheet& main = book->GetSheet(0);
    main.SetText(state->SubItemRow, kSubItemColumn, chosen);
    // The rate comes straight from `lookup`, not from RateCache; an empty rate clears column N.
    const std::string rate = lookup(std::string(kTransferItem), CodeOf(chosen));
    (*row)["sl_1"] = rate;
    if (rate.empty()) {
      main.ClearCell(state->SubItemRow, 13);
    } else {
      main.SetText(state->SubItemRow, 13, rate);
    }
    return true;
  } catch (const std::exception& e) {
    base::ShowMsg(nullptr, std::string("设置上传数据出错！") + e.what());
    return false;
  }
}

}  // namespace mbtq::ledger
