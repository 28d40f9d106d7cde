// The 子目 drop-down of the filing sheet: where it shows, where it goes, the selection label,
// and what choosing a 子目 for the 产权转移书据 row changes.
#pragma once

#include <string>

#include "core/ledger/filing_rate.h"
#include "core/ledger/ledger_state.h"
#include "core/sheet/workbook.h"

namespace mbtq::ledger {

inline constexpr char kTransferItemText[] = "101110200|产权转移书据";
inline constexpr int kSubItemColumn = 6;  // G
inline constexpr int kDropDownWidth = 420;
inline constexpr int kDropDownMargin = 10;

// The drop-down belongs over (row, col): G of SubItemRow (> 6) while F reads exactly
// "101110200|产权转移书据".
bool SubItemDropDownAt(const sheet::Sheet& sheet, int sub_item_row, int row, int col);

// The drop-down's left edge: the cell's, pulled left so that it ends 10 px inside its parent
// when it would overflow.
int DropDownLeft(int cell_left, int parent_width);

// lbl_nr: "选中内容：" + the cell's content (its formula for a formula cell; a merged area's
// first cell), and its hint with "|" shown as a space.
struct SelectionLabel {
  std::string text;
  std::string hint;
};
SelectionLabel SelectionText(const sheet::Sheet& sheet, int row, int col);

// The clerk chose `chosen` ("code|name") for the 产权转移书据 row: its collection row takes the
// 子目 and the rate (looked up afresh), the sheet shows both. Failures show their message.
bool ChooseSubItem(LedgerState* state, sheet::Workbook* book, const std::string& chosen,
                   const RateLookup& lookup);

}  // namespace mbtq::ledger
