// The ledger's management operations: finding the enterprise's rows by date range and
// category, the selection rule of the category boxes, deleting ticked rows and copying the
// ledger template.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/base/text_macro.h"
#include "core/db/dataset.h"
#include "core/db/mem_table.h"
#include "core/ledger/ledger_state.h"

namespace mbtq::ledger {

// The boxes of the management page; dates "yyyy-mm-dd" when their box is ticked.
struct LedgerCriteria {
  bool wsb = false;  // 未申报
  bool ysb = false;  // 已申报
  bool yrd = false;  // 已认定税目
  bool wrd = false;  // 未认定税目
  std::optional<std::string> date_from;
  std::optional<std::string> date_to;
};

// The query of the enterprise's rows: a category pair filters only when exactly one of its
// boxes is ticked; a row is found when signed or settled inside the range.
base::ExpandedSql LedgerQuerySql(const LedgerCriteria& criteria, const std::string& djxh,
                                 const std::vector<std::string>& recognized);

// Whether a row starts ticked: a category whose box is unticked leaves its rows unticked.
bool RowSelected(const LedgerCriteria& criteria, bool filed, bool recognized);

// Empties the table and appends every found row with bz by RowSelected. On an error
// "查询数据出错！" + field + line break + error is shown; the rows appended stay. The query
// runs through `dataset`.
bool QueryLedger(const LedgerCriteria& criteria, const std::string& djxh, const LedgerState& state,
                 db::Dataset* dataset, db::MemTable* table);

// Recomputes bz of every row by RowSelected; keeps the current row.
void ApplySelectionRules(const LedgerCriteria& criteria, const LedgerState& state,
                         db::MemTable* table);

// Select all: every row's bz takes `on`, which SelectAllState keeps.
void SelectAll(bool on, LedgerState* state, db::MemTable* table);
// The title button of bz: SelectAllState inverted and applied; the new state is returned for
// the 全选 box.
bool ToggleSelectAll(LedgerState* state, db::MemTable* table);

// The uuids of the ticked rows that have one.
std::vector<std::string> TickedUuids(const db::MemTable& table);

// Asks "确定要删除勾选的 %d 条记录吗？" and deletes the ticked rows from the table and the grid.
// Nothing ticked: nothing happens. A database error shows "删除数据出错！" + error and keeps
// every row. True when rows were deleted.
bool DeleteTicked(db::Dataset* dataset, db::MemTable* table);

// Copies the ledger template into `folder` as 印花税台账模板.xlsx through a temporary file and
// shows "模板下载成功！" with the path or "模板下载失败！" with the reason.
bool DownloadTemplate(const std::filesystem::path& template_file,
                      const std::filesystem::path& folder);

// The file name the template is copied to.
inline constexpr char kTemplateCopyName[] = "印花税台账模板.xlsx";

}  // namespace mbtq::ledger
