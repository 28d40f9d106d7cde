// The rules of the sheet "大气、水": emissions from measured volumes and concentrations or from
// coefficients, pollution equivalents and tax, and the relief check against the standard.
#include <string>

#include "core/base/decimal_text.h"
#include "core/base/json.h"
#include "core/workbook/env/env_numbers.h"
#include "core/workbook/env/env_rule_context.h"
#include "core/workbook/registry/column_titles.h"

namespace mbtq::workbook {
namespace {

using base::Json;

constexpr const auto& kVolume = kColDischargeVolume;
constexpr const auto& kConcentration = kColMeasuredConcentration;
constexpr const auto& kAverage = kColMonthlyConcentration;
constexpr const auto& kPeak = kColHighestConcentration;
constexpr const auto& kBase = kColCalculationBase;
constexpr const auto& kProduced = kColProductionFactor;
constexpr const auto& kDischarged = kColEmissionFactor;
constexpr const auto& kAmount = kColEmissionAmount;
constexpr const auto& kEquivalent = kColEquivalentValue;
constexpr const auto& kUnits = kColEquivalentCount;
constexpr const auto& kRelief = kColReliefCode;
constexpr const auto& kTax = kColTaxDue;
constexpr const auto& kRelieved = kColTaxRelief;
constexpr const auto& kPaid = kColTaxPaid;
constexpr const auto& kDue = kColTaxBalance;
// Water pollutants of this kind are taxed on the volume itself.
constexpr char kVolumeTaxedKind[] = "101212300";

// Relief emptied: the tax is due in full.
void DropRelief(const EnvRow& r) {
  r.Clear(kRelief);
  r.PutReliefLabel({});
  r.Put(kRelieved, "0");
  // The balance copies the tax cell's text, so it matches the tax exactly without recomputing.
  r.Put(kDue, r.Text(kTax));
}

// Equivalents and tax of an emission; the relief has to be chosen again.
void Tail(const EnvRow& r, double amount) {
  const double equivalent = r.Number(kEquivalent);
  // With a zero equivalent, the units, tax and balance keep their old values. The relief reset
  // below runs either way, so an earlier relief is always dropped.
  if (equivalent != 0) {
    const double units = amount / equivalent;
    r.Put(kUnits, EnvUnitsText(units));
    const double tax = r.Number(kColUnitTax) * units;
    r.PutAmount(kTax, tax);
    r.PutAmount(kDue, tax);
  }
  r.Clear(kRelief);
  r.PutReliefLabel({});
  r.Put(kRelieved, "0");
  r.Put(kPaid, "0");
}

// The unit of the source's coefficients expressed in the emission's unit.
double UnitFactor(const std::string& unit) {
  // Any unit other than these three gives 1, which leaves the coefficient unscaled.
  if (unit == "0211") return 1000;
  if (unit == "0209") return 0.001;
  if (unit == "0208") return 0.000001;
  return 1;
}

// The message with the 1-based row number in place of its "%d".
std::string RowText(std::string format, int row) {
  const size_t at = format.find("%d");
  // Only the first "%d" is replaced, and a format without one comes back unchanged.
  if (at != std::string::npos) format.replace(at, 2, std::to_string(row));
  return format;
}

void Refuse(const EnvRuleContext& c, std::string message) {
  DropRelief(c.r);
  c.out->message = std::move(message);
}

void CheckRelief(const EnvRuleContext& c) {
  const EnvRow& r = c.r;
  const int row_number = r.row() + 1;
  const double standard = EnvNumber(base::MemberText(r.SourceRecord(), kColStandardConcentration));
  // A zero standard refuses every relief code: the code and label are emptied and the full tax is
  // due again.
  if (standard == 0) {
    Refuse(c, RowText("第%d行，标准浓度值为“0”，该污染物不能选择减免。", row_number));
    return;
  }
  // A peak above the standard refuses any code before the code-specific thresholds are checked.
  if (r.Number(kPeak) > standard) {
    Refuse(c, RowText("第%d行，根据《财政部税务总局生态环境部关于明确环境保护税应税污染物适用 "
                      "等有关问题的通知》（财税（2018）117号）规定：纳税人任何一个排放口排放 "
                      "应税大气污染物、水污染物的浓度值，以及没有排放口排放应税大气污染物的浓度"
                      "值，超过国家和地方规定的污染物排放标准的，依法不予减征环境保护税。",
                      row_number));
    return;
  }
  const double average = r.Number(kAverage);
  bool allowed = true;
  double share = 1;
  // Two codes carry thresholds. The first needs the monthly average below 70% of the standard and
  // relieves 25%; the second needs below 50% and relieves 50%. Any other code passes with a share
  // of 1, which leaves nothing due. Example: with a standard of 100 and an average of 60, the
  // first code passes and the second fails.
  if (c.value == "0016064006") {
    allowed = standard * 0.7 > average;
    share = 0.25;
  } else if (c.value == "0016064007") {
    allowed = standard * 0.5 > average;
    share = 0.5;
  }
  if (allowed) {
    r.PutReliefLabel(ReliefLabel(*c.book.Book(), c.value));
    const double tax = r.Number(kTax);
    // Example: a tax of 1000 and a share of 0.25 give a balance of 750 (rounded half-even to 2
    // places) and a relief of 250. Taking the relief as tax − due keeps the two summing to the
    // tax.
    const double due = RoundHalfEven(2, tax * (1 - share));
    r.PutAmount(kRelieved, tax - due);
    r.PutAmount(kDue, due);
    return;
  }
  DropRelief(r);
  c.out->message = RowText("第%d行，纳税人不应享受低于排放标准浓度(", row_number) +
                   base::FormatRounded(2, standard) + ")幅度的优惠政策。";
  c.out->select_row = r.row();
  // A failed threshold leaves the relief cell selected so a different code can be chosen.
  c.out->select_col = EnvRow::Col(kRelief);
}

}  // namespace

void AirWaterRule(const EnvRuleContext& c) {
  const EnvRow& r = c.r;
  const std::string& t = c.title;
  if (t == kColTaxSourceNo) {
    for (const char* title :
         {kColOutletOrNoiseSource, kColPollutantClass, kColWaterPollutantKind, kColPollutantName,
          kColLevySubitem, kColEmissionCalcMethod, kBase, kProduced, kDischarged, kAmount,
          kEquivalent, kUnits, kColUnitTax, kTax, kRelieved, kPaid, kDue})
      r.Clear(title);
  } else if (t == kAverage || t == kPeak) {
    DropRelief(r);
    // Under method "2", the relief cell opens only once a highest concentration is entered, and it
    // locks again with the grey fill when that concentration is emptied.
    if (t == kPeak && r.Code(kColEmissionCalcMethod) == "2") r.LockFilled(kRelief, c.text.empty());
  } else if (t == kVolume || t == kConcentration) {
    double amount = r.Number(kVolume);
    // Pollutants of kVolumeTaxedKind are taxed on the volume itself; all others multiply by the
    // concentration. Example: volume 2000 and concentration 50 give 100 for class "W" (divided by
    // 1000) and 1000 otherwise (divided by 100).
    if (r.Code(kColWaterPollutantKind) != kVolumeTaxedKind)
      amount = amount * r.Number(kConcentration) / (r.Code(kColPollutantClass) == "W" ? 1000 : 100);
    r.PutNumber(kAmount, amount);
    Tail(r, amount);
  } else if (t == kBase || t == kProduced || t == kDischarged) {
    // The production and emission coefficients exclude each other, so entering one clears the
    // other. The coefficient below comes from whichever remains, checking the emission one first.
    if (t == kProduced) r.Clear(kDischarged);
    if (t == kDischarged) r.Clear(kProduced);
    double coefficient = 0;
    if (!r.Text(kDischarged).empty()) {
      coefficient = r.Number(kDischarged);
    } else if (!r.Text(kProduced).empty()) {
      coefficient = r.Number(kProduced);
    }
    const double factor = UnitFactor(base::MemberText(r.SourceRecord(), kColPollutantUnit));
    // Example: base 10, coefficient 2 and source unit "0211" give 10 × 2 × 1000 = 20000.
    const double amount = r.Number(kBase) * coefficient * factor;
    r.PutNumber(kAmount, amount);
    Tail(r, amount);
  } else if (t == kAmount) {
    Tail(r, r.Number(kAmount));
  } else if (t == kRelief) {
    // An emptied code needs no check: the label goes, the relief is 0 and the full tax is due.
    if (c.value.empty()) {
      r.PutReliefLabel({});
      r.Put(kRelieved, "0");
      r.Put(kDue, r.Text(kTax));
    } else {
      CheckRelief(c);
    }
  }
}

}  // namespace mbtq::workbook
