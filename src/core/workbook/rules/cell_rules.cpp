/*
 * Sends each changed cell of the report workbook to its template's rule and keeps what the rules
 * share across one change or one open workbook. RunRect walks a rectangle cell by cell through
 * ExcelValChanged. For each cell it builds a RuleCell, runs the matching rule inside a batch with
 * data-changed events detached, then selects a cell and shows any message. RunRule tries one table
 * of template and sheet pairs, then the environmental rules, then a second table. Unit tax answers
 * are cached per workbook, the duplicate-key index lives for one rectangle, and settlement
 * removals are queued and run later on the main thread behind a weak guard.
 */
#include "core/workbook/rules/cell_rules.h"

#include <algorithm>
#include <exception>

#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/bureau/field_utils.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/db/database.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/book/book_details.h"
#include "core/workbook/book/detail_removal.h"
#include "core/workbook/book/detail_rows.h"
#include "core/workbook/env/env_rules.h"
#include "core/workbook/registry/column_titles.h"
#include "core/workbook/registry/templates.h"
#include "core/workbook/rules/rule_cell.h"
#include "core/workbook/rules/template_rules.h"

namespace mbtq::workbook {
namespace {

constexpr int kWidestRect = 200;

// first_row is compared with cell.row + 1, so a rule runs only for cells at or below that 1-based
// row.
struct TemplateRules {
  TemplateKind kind;
  std::string_view sheet;
  int first_row;  // 1-based; 0: the sheet's DataFirstRow, 8 without one
  void (*run)(RuleCell&);
};

// In the order they are tried; the environmental sheets (env_rules) come between the cigarette
// and the vehicle rules.
constexpr TemplateRules kBeforeEnv[] = {
    {TemplateKind::kVehicleTaxWithholding, kVehicleTaxWithholdingSheet, 3,
     VehicleTaxWithholdingRules},
    {TemplateKind::kWithholdingReport, kWithholdingReportSheet, 2, WithholdingReportRules},
    {TemplateKind::kEntrusted, kEntrustedSheet, 9, EntrustedRules},
    {TemplateKind::kLand, kLandSheet, 6, LandRules},
    {TemplateKind::kCigaretteWholesale, kCigaretteSalesSheet, 3, CigaretteSalesRules},
};
// Tried only when the environmental rules have not claimed the cell.
constexpr TemplateRules kAfterEnv[] = {
    {TemplateKind::kVehicles, kVehiclesSheet, 3, VehicleRules},
    {TemplateKind::kVessels, kVesselsSheet, 3, VesselRules},
    {TemplateKind::kStamp, kStampMainSheet, 0, StampRules},
};

// Searches the session's shared slColumnMap for a line "N=title", where N is the 1-based column:
// col 0 matches "1=…". The key is trimmed, the title after '=' is kept as is, and the first match
// wins. Returns empty when there is no map or no matching line.
std::string ColumnTitle(int col) {
  const auto* shared = bureau::Session().Shared();
  if (shared == nullptr || !shared->slColumnMap) return {};
  const std::string number = std::to_string(col + 1);
  for (const std::string& line : *shared->slColumnMap) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos && base::Trim(line.substr(0, eq)) == number)
      return line.substr(eq + 1);
  }
  return {};
}

}  // namespace

CellRules::CellRules(ReportBook& book, RulesHost* host, base::WindowRef owner)
    : book_(book), host_(host), owner_(owner), alive_(std::make_shared<CellRules*>(this)) {
  // A failed removal is only logged, and events are re-attached either way.
  details_.remove_settlement = [this](ReportBook& report, int, const std::string& no) {
    // Runs after the change: its own deletions must run no rule either.
    if (host_) host_->DetachDataChanged();
    std::string error;
    if (!RemoveLinkedDetails(report, no, "sjjsxx", &error))
      base::LogError("error^实际结算信息删除失败：" + error);
    if (host_) host_->AttachDataChanged();
  };
  details_.rename = [](ReportBook& report, const std::string& from, const std::string& to) {
    RenameDetailNo(report, from, to);
  };
}

CellRules::~CellRules() = default;

void CellRules::SetPreviousText(int sheet, int row, int col, std::string text) {
  previous_ = {sheet, row, col, std::move(text)};
}

// Example: with the selection at B2:B5, a write to D1:D3 does not touch it. If D2's previous text
// was noted, only D2 runs; otherwise all of D1:D3 runs.
sheet::Range CellRules::CellsToRun(int sheet, const sheet::Range& selection,
                                   const sheet::Range& changed) const {
  if (selection.Intersects(changed)) return selection;
  if (previous_.sheet == sheet && changed.Contains(previous_.row, previous_.col))
    return sheet::Range{previous_.row, previous_.col, previous_.row, previous_.col};
  return changed;
}

void CellRules::RunRect(const sheet::Range& rect) {
  sheet::Workbook* workbook = book_.Book();
  if (workbook == nullptr || book_.sTemplateTitle().empty()) return;
  if (rect.right - rect.left > kWidestRect || rect.top < 0 || rect.left < 0) return;
  const int active = workbook->active_sheet();
  if (active < 0 || active >= workbook->SheetCount()) return;
  const sheet::Sheet& sheet = workbook->GetSheet(active);
  sheet::Range run = rect;
  // A rectangle reaching the last possible row, such as a whole column, is cut at the used range's
  // bottom: rows 0 to kMaxRows-1 with a used bottom of 40 run rows 0 to 40. With no valid used
  // range, bottom becomes top - 1 and nothing runs.
  if (run.bottom >= sheet::kMaxRows - 1) {
    const sheet::Range used = sheet.UsedRange();
    run.bottom = used.IsValid() ? std::min(run.bottom, used.bottom) : run.top - 1;
  }
  const std::string name = sheet.caption();
  // While in_rect_ is set, every RuleCell sees the whole rectangle as its change, and KeyIndex
  // reuses one index across all of its cells.
  changed_ = run;
  in_rect_ = true;
  for (int row = run.top; row <= run.bottom; ++row)
    for (int col = run.left; col <= run.right; ++col) ExcelValChanged(row, col, name);
  in_rect_ = false;
  // The index is dropped so the next change builds one from the sheet as it is then.
  key_index_.reset();
  key_sheet_ = nullptr;
}

void CellRules::ExcelValChanged(int row, int col, std::string_view sheet_name) {
  sheet::Workbook* workbook = book_.Book();
  if (workbook == nullptr || book_.sTemplateTitle().empty() || row < 0 || col < 0) return;
  sheet::Sheet* sheet = workbook->FindSheet(sheet_name);
  if (sheet == nullptr) return;
  // This runs before the rule so that UnitTax answers belong to the current workbook. Events are
  // detached before the batch so the rule's own writes do not re-enter here.
  ForgetOtherBook();
  if (observer_) observer_(row, col);
  if (host_) host_->DetachDataChanged();
  workbook->BeginBatch();
  RuleCell cell{book_, *this, *sheet, row, col};
  cell.text = sheet->DisplayText(row, col);
  cell.value = bureau::FieldOf(cell.text, 1);
  cell.title = ColumnTitle(col);
  // A previous text reaches the rule only when it was noted for this exact cell.
  if (previous_.sheet == sheet->index() && previous_.row == row && previous_.col == col)
    cell.previous = previous_.text;
  cell.changed = in_rect_ ? changed_ : sheet::Range{row, col, row, col};
  try {
    RunRule(cell, sheet_name);
  } catch (const std::exception& e) {
    cell.message = "系统异常，请联系客服热线" + std::string(base::kHotline) + "！" + e.what();
    base::LogError("error^" + cell.message);
  }
  workbook->EndBatch();
  if (host_) host_->AttachDataChanged();
  // The next change of the same cell starts from what it holds now.
  if (previous_.sheet == sheet->index() && previous_.row == row && previous_.col == col)
    previous_.text = sheet->DisplayText(row, col);
  // Selection happens only when the rule's sheet is still active; an explicit select_row takes
  // precedence over the select flag.
  if (host_ && workbook->active_sheet() == sheet->index()) {
    if (cell.select_row >= 0)
      host_->SelectCell(cell.select_row, cell.select_col);
    else if (cell.select)
      host_->SelectCell(row, col);
  }
  // The message is shown only after EndBatch and AttachDataChanged, so no dialog appears in the
  // middle of a batch.
  if (!cell.message.empty()) base::ShowMsg(owner_, cell.message);
}

void CellRules::RunRule(RuleCell& cell, std::string_view sheet) {
  const TemplateKind kind = book_.kind();
  // The lambda returns true as soon as the template kind matches, even when the sheet differs or
  // the row lies above first_row, so the search stops there. A cell on another sheet of a kLand
  // book therefore runs no rule and never reaches the environmental rules. A stamp book cell off
  // the main sheet does try the environmental rules, then stops at the stamp entry without running
  // anything.
  const auto run = [&](const TemplateRules& rules) {
    if (kind != rules.kind) return false;
    if (!base::EqualsNoCase(sheet, rules.sheet)) return true;
    // Example: with first_row 6, 0-based row 5 and every row below it run; row 4 does not.
    const int first = rules.first_row > 0 ? rules.first_row : book_.DataFirstRow(sheet, 8);
    if (cell.row + 1 >= first) rules.run(cell);
    return true;
  };
  for (const TemplateRules& rules : kBeforeEnv)
    if (run(rules)) return;
  EnvRuleOutcome env;
  // A true return means the environmental rules claimed the cell; their message and selection
  // carry over to it.
  if (EnvCellChanged(book_, cell.row, cell.col, &env)) {
    cell.message = std::move(env.message);
    cell.select_row = env.select_row;
    cell.select_col = env.select_col;
    return;
  }
  for (const TemplateRules& rules : kAfterEnv)
    if (run(rules)) return;
}

void CellRules::ForgetOtherBook() {
  const std::shared_ptr<sheet::Workbook>& current = book_.SharedBook();
  // Once a book has expired, lock() gives null, which differs from any live current workbook, so
  // opening another workbook always clears the cache.
  if (memo_book_.lock() == current) return;
  memo_book_ = current;
  unit_tax_.clear();
}

UnitTaxAnswer CellRules::UnitTax(const std::string& zspmdm, const std::string& zszmdm) {
  ForgetOtherBook();
  const std::string authority = bureau::Session().Enterprise().swjgdm;
  // The separator keeps the parts apart: items "1" and "23" do not share a key with "12" and "3".
  const std::string key = authority + '\x1f' + zspmdm + '\x1f' + zszmdm;
  if (const auto it = unit_tax_.find(key); it != unit_tax_.end()) return it->second;
  bureau::Trd_ccsDwseCl record;
  record.zspmdm = zspmdm;
  record.zszmdm = zszmdm;
  record.sssq_q = book_.sssq_q();
  record.sssq_z = book_.sssq_z();
  record.swjg_dm = authority;
  UnitTaxAnswer answer;
  answer.found = bureau::LookupUnitTax(nullptr, db::qryCodeC(), &record);
  answer.dwse = record.dwse;
  answer.info = record.info;
  // A failed query may succeed next time; a rate that is not there stays missing.
  if (answer.found || record.info == "未获取到对应税额！") unit_tax_[key] = answer;
  return answer;
}

DuplicateKeyIndex& CellRules::KeyIndex(const sheet::Sheet& sheet, const std::string& columns,
                                       int first_row) {
  // Outside a rectangle the index is rebuilt on every call. Within one rectangle, the first call's
  // columns and first_row are kept for as long as the sheet stays the same.
  if (!in_rect_ || !key_index_ || key_sheet_ != &sheet) {
    key_index_.emplace(sheet, KeyColumns(columns), first_row);
    key_sheet_ = &sheet;
  }
  return *key_index_;
}

void CellRules::PostSettlementRemoval(int row, const std::string& no) {
  const std::shared_ptr<sheet::Workbook>& current = book_.SharedBook();
  // Nothing is queued without a workbook or a 序号. A queue left from another workbook is dropped
  // first.
  if (!current || no.empty()) return;
  if (removal_book_.lock() != current) {
    removals_.clear();
    removal_book_ = current;
  }
  const bool first = removals_.empty();
  removals_.push_back({row, no});
  // Only the first entry of a queue posts a job; later entries ride along with it.
  if (!first) return;
  std::weak_ptr<CellRules*> guard = alive_;
  // The job holds alive_ only weakly: once CellRules is destroyed, lock() fails and the job does
  // nothing.
  base::Ui().PostToMain([guard] {
    if (const auto self = guard.lock()) (*self)->RunPendingRemovals();
  });
}

void CellRules::RunPendingRemovals() {
  // Taking the queue first means any removal posted while these run starts a fresh queue with its
  // own job.
  std::vector<PendingRemoval> removals = std::move(removals_);
  removals_.clear();
  const std::shared_ptr<sheet::Workbook> posted = removal_book_.lock();
  removal_book_.reset();
  // Nothing runs if the workbook was closed or replaced since posting, or if remove_settlement was
  // cleared.
  if (!posted || posted != book_.SharedBook() || !details_.remove_settlement) return;
  const sheet::Sheet* main = posted->FindSheet("印花税税源信息采集表");
  const int no_col = ColumnIndexOf(kColNo);
  if (main == nullptr || no_col < 0) return;
  for (const PendingRemoval& removal : removals) {
    // The row must still carry the 序号 it had when the amount changed.
    if (base::Trim(main->DisplayText(removal.row, no_col)) != removal.no) continue;
    details_.remove_settlement(book_, removal.row, removal.no);
  }
}

}  // namespace mbtq::workbook
