// The cell-change rules of the report workbook: after the clerk changes cells (typing,
// pasting, an editor or a picker writing back), every cell of the change runs the rule of its
// template and sheet, which recomputes amounts, empties cells whose meaning depended on a
// changed code, looks up unit tax amounts and checks identifiers. One CellRules belongs to
// one workbook window.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bureau/unit_tax.h"
#include "core/sheet/cell_address.h"
#include "core/workbook/book/report_book.h"
#include "core/workbook/checks/duplicate_key.h"

namespace mbtq::workbook {

struct RuleCell;

// What the frame asks of the window around a run.
class RulesHost {
 public:
  virtual ~RulesHost() = default;
  // While detached, changes made by the rules run no rule.
  virtual void DetachDataChanged() = 0;
  virtual void AttachDataChanged() = 0;
  // Makes the cell of the active sheet the active cell.
  virtual void SelectCell(int row, int col) = 0;
};

// The stamp-duty detail rows a rule moves or drops; by default the detail-row code's own
// removal (settlements only) and rename.
struct StampDetailCalls {
  // Drops the settlement details of the main row `row` (0-based) carrying 序号 `no`.
  std::function<void(ReportBook&, int row, const std::string& no)> remove_settlement;
  // Moves the details and cache entries of 序号 `from` to `to`.
  std::function<void(ReportBook&, const std::string& from, const std::string& to)> rename;
};

// A unit tax amount as the rules remember it.
struct UnitTaxAnswer {
  bool found = false;
  std::string dwse;
  std::string info;
};

class CellRules {
 public:
  CellRules(ReportBook& book, RulesHost* host, base::WindowRef owner);
  ~CellRules();
  CellRules(const CellRules&) = delete;
  CellRules& operator=(const CellRules&) = delete;

  // The data-changed event: every cell of `rect` of the active sheet, row by row from the
  // top and left to right within a row; nothing when right - left > 200. A rectangle reaching
  // the sheet's last row stops at the last used row.
  void RunRect(const sheet::Range& rect);
  // One cell of the sheet named `sheet` (0-based row and column).
  void ExcelValChanged(int row, int col, std::string_view sheet);

  // The cells a change of `changed` on `sheet` runs: the selection when the change touched
  // it; else the cell whose previous text was noted, when the change wrote it (an editor
  // writing back after the clerk moved on); else the changed cells themselves.
  sheet::Range CellsToRun(int sheet, const sheet::Range& selection,
                          const sheet::Range& changed) const;

  // The cell's text before the change (the editor's starting text), for the rules that put it
  // back or follow it (序号). It belongs to that cell only.
  void SetPreviousText(int sheet, int row, int col, std::string text);

  StampDetailCalls& DetailCalls() { return details_; }
  // Sees every cell the frame runs (row, column), before its rule.
  void SetRunObserver(std::function<void(int, int)> observer) { observer_ = std::move(observer); }

  // --- used by the rules ---
  // Unit tax of an item (and sub-item) for the enterprise's authority; answers are kept per
  // authority, item and sub-item while the same workbook is open (a missing rate too; a
  // failed query is asked again).
  UnitTaxAnswer UnitTax(const std::string& zspmdm, const std::string& zszmdm);
  // The duplicate-key index of `sheet` for the key columns, kept for one change.
  DuplicateKeyIndex& KeyIndex(const sheet::Sheet& sheet, const std::string& columns, int first_row);
  // Removes the settlement details of the row after the current change has been handled,
  // when the window, the workbook and the row's 序号 are still the same.
  void PostSettlementRemoval(int row, const std::string& no);
  ReportBook& Book() { return book_; }

 private:
  struct Previous {
    int sheet = -1;
    int row = -1;
    int col = -1;
    std::string text;
  };
  struct PendingRemoval {
    int row;
    std::string no;
  };
  void RunRule(RuleCell& cell, std::string_view sheet);
  void ForgetOtherBook();
  void RunPendingRemovals();

  ReportBook& book_;
  RulesHost* host_;
  base::WindowRef owner_;
  Previous previous_;
  sheet::Range changed_{0, 0, 0, 0};
  bool in_rect_ = false;
  StampDetailCalls details_;
  std::function<void(int, int)> observer_;
  std::weak_ptr<sheet::Workbook> memo_book_;
  std::map<std::string, UnitTaxAnswer> unit_tax_;
  std::optional<DuplicateKeyIndex> key_index_;
  const sheet::Sheet* key_sheet_ = nullptr;
  std::vector<PendingRemoval> removals_;
  std::weak_ptr<sheet::Workbook> removal_book_;
  // Jobs posted for later hold this weakly: they do nothing once the window is gone.
  std::shared_ptr<CellRules*> alive_;
};

}  // namespace mbtq::workbook
