// The withholding and entrusted-collection reports and the cigarette wholesale sales list.
#include "core/base/date_text.h"
#include "core/workbook/registry/column_titles.h"
#include "core/workbook/rules/identity_rule.h"
#include "core/workbook/rules/template_rules.h"

namespace mbtq::workbook {
namespace {

// 代扣代缴、代收代缴税款明细报告表, fixed 0-based columns.
constexpr int kItem = 3;       // D
constexpr int kSubItem = 4;    // E
constexpr int kBase = 8;       // I
constexpr int kRelief = 10;    // K
constexpr int kRate = 11;      // L
constexpr int kDue = 12;       // M
constexpr int kWithheld = 13;  // N

// 卷烟批发企业月份销售明细清单, fixed 0-based columns.
constexpr int kQuantity = 5;  // F
constexpr int kPrice = 6;     // G
constexpr int kAmount = 7;    // H

}  // namespace

// Clearing cascades down the code chain: a new item empties the sub-item, and a new sub-item
// empties the rate, unless the same change wrote those cells.
void WithholdingReportRules(RuleCell& cell) {
  switch (cell.col) {
    case kItem:
      cell.ClearDependentAt(kSubItem);
      return;
    case kSubItem:
      cell.ClearDependentAt(kRate);
      return;
    case kBase:
    case kRelief:
    case kRate: {
      // Due is base times rate, and withheld is due less relief. For example, base 1000 at rate
      // 0.03 with relief 5 gives 30 and 25.
      const double due = cell.NumberAt(kBase) * cell.NumberAt(kRate);
      cell.PutAmountAt(kDue, due);
      cell.PutAmountAt(kWithheld, due - cell.NumberAt(kRelief));
      return;
    }
    default:
      return;
  }
}

// Works by column title. A non-empty identity number is passed to IdentityMessage together with
// the code of the identity-type column, and any text it returns becomes the run's message.
void EntrustedRules(RuleCell& cell) {
  if (cell.title == kColIdNumber) {
    if (cell.text.empty()) return;
    const std::string message =
        IdentityMessage(cell.Value(kColIdType), cell.text, OrgCodeMatch::kContains, base::Today());
    if (!message.empty()) cell.Fail(message);
  } else if (cell.title == kColLevyItem) {
    cell.ClearDependent(kColLevyCategory);
  } else if (cell.title == kColLevyCategory) {
    cell.ClearDependent(kColRateOrAmount);
  } else if (cell.title == kColTaxBase || cell.title == kColRateOrAmount ||
             cell.title == kColReliefAmount || cell.title == kColSmallVatRelief) {
    const double due = cell.Number(kColTaxBase) * cell.Number(kColRateOrAmount);
    cell.PutAmount(kColTaxPayable, due);
    // Collectable tax subtracts both relief columns from the payable amount, and it is recomputed
    // whenever any of the four inputs changes.
    cell.PutAmount(kColCollectableTax,
                   due - cell.Number(kColReliefAmount) - cell.Number(kColSmallVatRelief));
  }
}

void CigaretteSalesRules(RuleCell& cell) {
  if (cell.col != kQuantity && cell.col != kPrice) return;
  // Amount is quantity times 50 times price. For example, quantity 2 at price 100 gives 10000,
  // which is written as a number rather than an amount text.
  cell.PutNumberAt(kAmount, cell.NumberAt(kQuantity) * 50 * cell.NumberAt(kPrice));
}

}  // namespace mbtq::workbook
