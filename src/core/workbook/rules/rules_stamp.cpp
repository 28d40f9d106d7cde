// 印花税税源信息采集模板: periods, counterparty locks, rates and tax, the settlement details
// that follow the taxable amount, and the 序号 that ties the main row to its detail rows.
#include <exception>
#include <string>

#include "core/base/decimal_text.h"
#include "core/base/json.h"
#include "core/base/text_utils.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/workbook/checks/check_support.h"
#include "core/workbook/registry/column_titles.h"
#include "core/workbook/rules/cell_rules.h"
#include "core/workbook/rules/template_rules.h"

namespace mbtq::workbook {
namespace {

// Fill colours of the counterparty cells: grey while the cells are locked, white while they are
// open.
constexpr uint32_t kLockedFill = 0xD9D9D9;  // 14277081
constexpr uint32_t kOpenFill = 0xFFFFFF;
constexpr const char* kCounterpartyCells[] = {kColCounterpartyName, kColCounterpartyId,
                                              kColCounterpartyAmount};

// Period type "01" ties both period ends to the voucher date, first filling that date with the
// book's period end when it is empty. Any other type takes the book's period start and end. Item,
// sub-item, rate and tax are then cleared unless this change wrote them.
void PeriodTypeChanged(RuleCell& cell) {
  if (cell.value != "01") {
    cell.Put(kColPeriodFrom, cell.book.sssq_q());
    cell.Put(kColPeriodTo, cell.book.sssq_z());
  } else {
    std::string date = cell.Text(kColVoucherDate);
    if (date.empty()) {
      date = cell.book.sssq_z();
      cell.Put(kColVoucherDate, date);
    }
    cell.Put(kColPeriodFrom, date);
    cell.Put(kColPeriodTo, date);
  }
  for (const char* title : {kColTaxItem, kColSubitem, kColTaxRate, kColTaxPayable})
    cell.ClearDependent(title);
}

// Only a count of "1" opens the counterparty cells. Any other count locks and greys them, empties
// the name and identity, and sets the amount to "0".
void CountChanged(RuleCell& cell) {
  const bool one = cell.value == "1";
  for (const char* title : kCounterpartyCells) {
    const int col = cell.Col(title);
    if (col < 0) continue;
    const sheet::Range range{cell.row, col, cell.row, col};
    cell.sheet.SetLocked(range, !one);
    cell.sheet.SetFillColor(range, one ? kOpenFill : kLockedFill);
  }
  if (one) return;
  cell.Clear(kCounterpartyCells[0]);
  cell.Clear(kCounterpartyCells[1]);
  cell.Put(kCounterpartyCells[2], "0");
}

// 税率 and 应纳税额 from the unit tax of the row's item (and sub-item).
void ApplyRate(RuleCell& cell, const std::string& item, const std::string& sub_item) {
  const UnitTaxAnswer answer = cell.rules.UnitTax(item, sub_item);
  // When no unit tax is found, rate and tax are both emptied, and the answer's info is shown with
  // the changed cell selected.
  if (!answer.found) {
    cell.Clear(kColTaxRate);
    cell.Clear(kColTaxPayable);
    cell.Fail(answer.info, true);
    return;
  }
  cell.Put(kColTaxRate, answer.dwse);
  cell.PutAmount(kColTaxPayable, cell.Number(kColTaxableAmount) * NumberOf(answer.dwse));
}

void ItemChanged(RuleCell& cell) {
  cell.ClearDependent(kColSubitem);
  if (cell.value.empty()) {
    cell.Clear(kColTaxRate);
    cell.Clear(kColTaxPayable);
    return;
  }
  ApplyRate(cell, cell.value, "");
}

void AmountChanged(RuleCell& cell) {
  cell.PutAmount(kColTaxPayable, cell.Number(kColTaxableAmount) * cell.Number(kColTaxRate));
  cell.Clear(kColSettlementDate);
  cell.Clear(kColSettlementAmount);
  // Settlement details follow the taxable amount, so both cells are emptied. PostSettlementRemoval
  // then receives the row and the trimmed 序号.
  cell.rules.PostSettlementRemoval(cell.row, base::Trim(cell.Text(kColNo)));
}

// True only when the shared detail cache holds an object under `kind` that has the member "val"
// followed by the 序号. A missing session share gives false.
bool CacheHolds(std::string_view kind, const std::string& no) {
  const auto* shared = bureau::Session().Shared();
  if (shared == nullptr) return false;
  const base::Json* member = base::MemberOf(shared->jsDetailCache, kind);
  return member != nullptr && member->is_object() && member->contains("val" + no);
}

// Puts the text the cell held before back, as a number when it was one.
void PutBack(RuleCell& cell) {
  double number = 0;
  // Only a text that comes back unchanged through ParseNumber and NumberText is restored as a
  // number. Any other text is restored as text.
  if (base::ParseNumber(cell.previous, &number) && base::NumberText(number) == cell.previous)
    cell.PutNumberAt(cell.col, number);
  else
    cell.PutAt(cell.col, cell.previous);
}

void NumberChanged(RuleCell& cell) {
  // Unless a filled 序号 was emptied, the new value is checked for duplicates among the data rows. A
  // clash restores the old text, refreshes this row in the index and reports it. An exception from
  // the index becomes the message instead.
  if (cell.previous.empty() || !cell.value.empty()) {
    try {
      DuplicateKeyIndex& index =
          cell.rules.KeyIndex(cell.sheet, "1", cell.book.DataFirstRow(cell.sheet.caption(), 2) - 1);
      if (index.FindOther(cell.row) >= 0) {
        PutBack(cell);
        index.Refresh(cell.row);
        cell.Fail("关键信息重复，请重新输入！");
        return;
      }
      index.Refresh(cell.row);
    } catch (const std::exception& e) {
      cell.Fail(std::string("校验重复信息出错，") + e.what());
      return;
    }
    // When a 序号 changes from one filled value to another, the rename callback, if one is set,
    // carries the change into the detail data.
    if (!cell.previous.empty() && cell.previous != cell.value && cell.rules.DetailCalls().rename)
      cell.rules.DetailCalls().rename(cell.book, cell.previous, cell.value);
    return;
  }
  // Emptying a 序号 is refused while the detail cache holds 实际结算信息 or 书立人信息 entries under it, and
  // the old text is put back. Otherwise the emptying stands.
  if (CacheHolds("sjjsxx", cell.previous)) {
    cell.Fail("已填写 “实际结算信息”，不允许删除序号！");
  } else if (CacheHolds("slrxx", cell.previous)) {
    cell.Fail("已填写 “书立人信息”，不允许删除序号！");
  } else {
    return;
  }
  PutBack(cell);
}

}  // namespace

// Dispatches on the changed column's title. A voucher date change moves the period only when the
// period type is "01".
void StampRules(RuleCell& cell) {
  const std::string& title = cell.title;
  if (title == kColFilingPeriodType) {
    PeriodTypeChanged(cell);
  } else if (title == kColVoucherCount) {
    CountChanged(cell);
  } else if (title == kColTaxItem) {
    ItemChanged(cell);
  } else if (title == kColSubitem) {
    ApplyRate(cell, cell.Value(kColTaxItem), cell.value);
  } else if (title == kColVoucherDate) {
    if (cell.Value(kColFilingPeriodType) == "01") {
      cell.Put(kColPeriodFrom, cell.value);
      cell.Put(kColPeriodTo, cell.value);
    }
  } else if (title == kColTaxableAmount) {
    AmountChanged(cell);
  } else if (title == kColNo) {
    NumberChanged(cell);
  }
}

}  // namespace mbtq::workbook
