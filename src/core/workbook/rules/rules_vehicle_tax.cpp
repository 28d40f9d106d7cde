// 代收代缴车船税: the withholding return of vehicle and vessel tax, addressed by fixed columns.
#include <cmath>

#include "core/base/date_text.h"
#include "core/base/log.h"
#include "core/db/database.h"
#include "core/db/filter.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/checks/check_support.h"
#include "core/workbook/rules/identity_rule.h"
#include "core/workbook/rules/template_rules.h"

namespace mbtq::workbook {
namespace {

// 0-based column of letters such as "AB".
constexpr int Letters(std::string_view letters) {
  // Base 26 with A counted as 1. For example, "AB" is 1*26+2 = 28, less 1 gives column 27.
  int number = 0;
  for (char c : letters) number = number * 26 + (c - 'A' + 1);
  return number - 1;
}

constexpr int kD = Letters("D");    // identity type
constexpr int kE = Letters("E");    // identity number
constexpr int kK = Letters("K");    // vehicle identification code
constexpr int kR = Letters("R");    // curb weight
constexpr int kV = Letters("V");    // tax sub-item
constexpr int kX = Letters("X");    // period start
constexpr int kY = Letters("Y");    // period end
constexpr int kZ = Letters("Z");    // unit
constexpr int kAA = Letters("AA");  // count
constexpr int kAB = Letters("AB");  // unit tax
constexpr int kAC = Letters("AC");  // yearly tax
constexpr int kAD = Letters("AD");  // relief
constexpr int kAJ = Letters("AJ");  // tax of the months
constexpr int kAK = Letters("AK");  // paid
constexpr int kAL = Letters("AL");  // late fee
constexpr int kAM = Letters("AM");  // to pay

// The sub-item's record in qryCodeA fills the unit code, the count and the unit tax. With no
// record nothing changes; with several, the count is logged and the first record is used.
void FillFromSubItem(RuleCell& cell) {
  db::Dataset* items = db::qryCodeA();
  if (items == nullptr || !items->Active()) return;
  items->SetFilter(db::Filter("ZSPM_DM", cell.value));
  items->SetFiltered(true);
  const size_t count = items->RecordCount();
  if (count == 0) return;
  if (count > 1) base::LogError("ZSPM 多条：" + items->FilterText() + "==" + std::to_string(count));
  items->First();
  cell.PutAt(kZ, items->FieldText("JLDW_DM"));
  const std::string unit = items->FieldText("JLDWMC");
  // The count is 1 for a per-vehicle unit (辆), the curb-weight text for a per-tonne unit (吨), and
  // empty for any other unit.
  cell.PutAt(kAA, unit == "辆" ? std::string("1") : unit == "吨" ? cell.TextAt(kR) : "");
  cell.PutAt(kAB, items->FieldText("SL_1"));
}

void Recompute(RuleCell& cell) {
  // The late fee is reset to "0" on every recompute, before the dates are checked, so the reset
  // holds even when the period is incomplete.
  cell.PutAt(kAL, "0");
  base::CivilDate from;
  base::CivilDate to;
  if (!DateOf(cell.TextAt(kX), &from) || !DateOf(cell.TextAt(kY), &to)) {
    for (int col : {kAC, kAJ, kAM}) cell.ClearAt(col);
    return;
  }
  const int days = base::DaysBetween(from, to);
  // A period end before its start only reports the problem and leaves the earlier results in
  // place.
  if (days < 0) {
    cell.Fail("属期止不能小于属期起！");
    return;
  }
  // Days are turned into started months: 0 to 30 days give 1, and 31 days give 2, because
  // 31/30.4375 ≈ 1.02.
  const int months = static_cast<int>(std::floor(days / 30.4375)) + 1;
  const double yearly = cell.NumberAt(kAA) * cell.NumberAt(kAB);
  // Due is the yearly tax prorated by months, less relief. For example, 3 months of a 480 yearly
  // tax with relief 20 gives 120 - 20 = 100.
  const double due = months * yearly / 12 - cell.NumberAt(kAD);
  cell.PutAmountAt(kAC, yearly);
  cell.PutAmountAt(kAJ, due);
  cell.PutAmountAt(kAM, due - cell.NumberAt(kAK) - cell.NumberAt(kAL));
}

}  // namespace

void VehicleTaxWithholdingRules(RuleCell& cell) {
  switch (cell.col) {
    case kE:
      if (!cell.text.empty()) {
        const std::string message = IdentityMessage(FirstPiece(cell.TextAt(kD)), cell.text,
                                                    OrgCodeMatch::kWhole, base::Today());
        if (!message.empty()) cell.Fail(message);
      }
      return;
    case kK:
      // The pattern takes exactly 17 characters that include at least one capital letter and at
      // least one digit.
      if (!cell.text.empty() && !RuleMatches("^(?![^A-Z]+$)(?!\\D+$).{17}$", cell.text))
        cell.Fail("请输入正确的17位车辆识别代码！");
      return;
    case kV:
      FillFromSubItem(cell);
      return;
    case kX:
    case kY:
    case kAA:
    case kAB:
    case kAD:
    case kAK:
      Recompute(cell);
      return;
    default:
      return;
  }
}

}  // namespace mbtq::workbook
