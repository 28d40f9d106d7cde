/*
 * Dispatches a changed cell on one of the five environmental sheets to that sheet's rule, which
 * recomputes dependent cells of the same row through EnvRow. EnvCellChanged finds the sheet from
 * the active caption and skips header rows. It then resolves the column's title from the session's
 * column map and builds an EnvRuleContext, and each rule branches on that title. Rules write cells
 * directly and report a message or a cell to select through the outcome. The noise and sampling
 * rules read the hidden records that the fill step stored in the row.
 */
#include "core/workbook/env/env_rules.h"

#include <string>
#include <string_view>

#include "core/base/json.h"
#include "core/base/text_utils.h"
#include "core/bureau/field_utils.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/db/database.h"
#include "core/workbook/env/env_numbers.h"
#include "core/workbook/env/env_row.h"
#include "core/workbook/env/env_rule_context.h"
#include "core/workbook/registry/column_titles.h"

namespace mbtq::workbook {
namespace {

using base::Json;

constexpr const auto& kRelief = kColReliefCode;
constexpr const auto& kDue = kColTaxBalance;
constexpr const auto& kTax = kColTaxDue;
constexpr const auto& kDecibels = kColDecibels;
// Passed to EnvInteger for the noise standard. When that fallback is used, ordinary readings fall
// below it and are refused.
constexpr int kNotAnInteger = 10000;

void ClearAll(const EnvRow& r, std::initializer_list<const char*> titles) {
  for (const char* title : titles) r.Clear(title);
}

// The title of a 0-based column in the open template's map; "" when the map has none.
std::string TitleOf(int col) {
  const auto* shared = bureau::Session().Shared();
  if (shared == nullptr || !shared->slColumnMap) return {};
  // Map keys are 1-based, so column 4 is looked up as "5". Comparing over the key's full length
  // keeps "15=" from matching "5".
  const std::string number = std::to_string(col + 1);
  for (const std::string& line : *shared->slColumnMap) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos && line.compare(0, eq, number) == 0)
      return base::Trim(std::string_view(line).substr(eq + 1));
  }
  return {};
}

// Each change clears only the fields chosen after it, forming the chain class → kind → name →
// sub-item. Changing the class clears three cells; changing the name clears only the sub-item.
void BasicInfoRule(const EnvRuleContext& c) {
  if (c.title == kColPollutantClass) {
    ClearAll(c.r, {kColWaterPollutantKind, kColPollutantName, kColLevySubitem});
  } else if (c.title == kColWaterPollutantKind) {
    ClearAll(c.r, {kColPollutantName, kColLevySubitem});
  } else if (c.title == kColPollutantName) {
    c.r.Clear(kColLevySubitem);
  }
}

// The noise band of decibels above the standard (at least 1).
const char* NoiseBand(double excess) {
  // Bands step by 3 dB: an excess from 1 up to under 4 gives the first code, 4 up to under 7 the
  // second, and 16 or more the last.
  if (excess < 4) return "101214101";
  if (excess < 7) return "101214102";
  if (excess < 10) return "101214103";
  if (excess < 13) return "101214104";
  if (excess < 16) return "101214105";
  return "101214106";
}

void NoiseMeasured(const EnvRuleContext& c) {
  const EnvRow& r = c.r;
  // An emptied reading leaves the row unchanged.
  if (r.Text(kDecibels).empty()) return;
  const double decibels = r.Number(kDecibels);
  const std::string period = r.Code(kColNoisePeriod);
  const Json source = r.SourceRecord();
  int standard = 0;
  if (period == "1") {
    standard = EnvInteger(base::MemberText(source, kColNoiseStandardDay), kNotAnInteger);
  } else if (period == "2") {
    standard = EnvInteger(base::MemberText(source, kColNoiseStandardNight), kNotAnInteger);
  } else {
    // Only periods "1" and "2" choose a standard from the source record, so any other period
    // computes nothing.
    return;
  }
  // The bands start at 1 dB: a smaller excess counts as none.
  const double excess = decibels - standard;
  // The comparison is negated so that a NaN excess is refused as well. Example: 58 dB against a
  // standard of 60 gives -2, so the reading is cleared and the cell reselected with a message
  // naming 60.
  if (!(excess >= 1)) {
    r.Clear(kDecibels);
    c.out->message = "超标分贝不能小于1，即监测分贝数必须大于标准值 " + std::to_string(standard);
    c.out->select_row = r.row();
    c.out->select_col = EnvRow::Col(kDecibels);
    return;
  }
  const char* band = NoiseBand(excess);
  Json computed = r.ComputedRecord();
  if (!computed.is_object()) computed = Json::object();
  // The band is stored in the computed record and is also used at once as the item code whose rate
  // becomes the unit tax. Example: 68 dB against 60 gives an excess of 8, which is the third band.
  computed["zspm_dm"] = band;
  r.PutComputedRecord(computed);
  const double unit = EnvNumber(ItemRateText(band));
  r.PutNumber(kColUnitTax, unit);
  double tax = unit;
  // Example: a unit tax of 1400, halved for code "1", gives 700, and doubling for "Y" gives 1400
  // again. Relief and paid are then set to 0, so the balance equals the tax.
  if (r.Code(kColUnder15Days) == "1") tax /= 2;
  if (r.Code(kColTwoPlacesOver) == "Y") tax *= 2;
  r.PutAmount(kTax, tax);
  r.PutNumber(kColTaxRelief, 0);
  r.PutNumber(kColTaxPaid, 0);
  r.PutAmount(kDue, tax);
}

void NoiseRule(const EnvRuleContext& c) {
  const std::string& t = c.title;
  if (t == kColTaxSourceNo) {
    // A new tax source makes the computed cells stale. The decibel cell is kept, and the next
    // period or reading change recomputes the row.
    ClearAll(c.r, {kColOutletOrNoiseSource, kColPollutantClass, kColUnitTax, kTax, kDue});
  } else if (t == kColNoisePeriod || t == kDecibels || t == kColUnder15Days ||
             t == kColTwoPlacesOver) {
    NoiseMeasured(c);
  } else if (t == kColTaxRelief || t == kColTaxPaid) {
    // Balance = tax − relief − paid, recomputed whenever either deduction is edited.
    c.r.PutAmount(kDue, c.r.Number(kTax) - c.r.Number(kColTaxRelief) - c.r.Number(kColTaxPaid));
  }
}

void SolidWasteRule(const EnvRuleContext& c) {
  const EnvRow& r = c.r;
  const std::string& t = c.title;
  constexpr const auto& kMade = kColWasteProduced;
  constexpr const auto& kStored = kColWasteStored;
  constexpr const auto& kDisposed = kColWasteDisposed;
  constexpr const auto& kReused = kColWasteUsed;
  if (t == kColTaxSourceNo) {
    ClearAll(r, {kColOutletOrNoiseSource, kColPollutantClass, kColPollutantName, kColLevySubitem,
                 kColEmissionAmount, kColUnitTax, kTax, kColTaxRelief, kColTaxPaid, kDue});
  } else if (t == kMade || t == kStored || t == kDisposed) {
    // Example: produced 100, stored 30 and disposed 20 give an emission of 50. With a unit tax of
    // 25, the tax and balance are 1250, and any chosen relief is dropped because it was based on
    // the old amount.
    const double amount = r.Number(kMade) - r.Number(kStored) - r.Number(kDisposed);
    r.PutNumber(kColEmissionAmount, amount);
    const double tax = r.Number(kColUnitTax) * amount;
    r.PutAmount(kTax, tax);
    r.PutAmount(kDue, tax);
    r.Put(kColTaxRelief, "0");
    r.Put(kColTaxPaid, "0");
    r.Clear(kRelief);
    r.PutReliefLabel({});
    const Json source = r.SourceRecord();
    // A stored or disposed amount whose handling is missing from the source record still computes,
    // but leaves a warning for after the batch.
    if (t == kStored && base::MemberText(source, kColWasteStorage).empty())
      c.out->message = "《固体废物基础信息采集表》中“贮存”未采集！";
    if (t == kDisposed && base::MemberText(source, kColWasteDisposal).empty())
      c.out->message = "《固体废物基础信息采集表》中“处置情况”未采集！";
  } else if (t == kReused || t == kRelief) {
    // An emptied relief code clears the label instead of looking it up.
    if (t == kRelief) r.PutReliefLabel(c.value.empty() ? "" : ReliefLabel(*c.book.Book(), c.value));
    const double tax = r.Number(kTax);
    // Example: a unit tax of 25 and 10 reused give a relief of 250, and with a tax of 1250 the
    // balance is 1000. The relief depends only on the reused amount, whichever of the two cells
    // changed.
    const double relief = r.Number(kColUnitTax) * r.Number(kReused);
    r.PutAmount(kColTaxRelief, relief);
    r.PutAmount(kDue, tax - relief);
    if (t == kReused && base::MemberText(r.SourceRecord(), kColWasteUse).empty())
      c.out->message = "《固体废物基础信息采集表》中“综合利用”未采集！";
  }
}

void SamplingRule(const EnvRuleContext& c) {
  const EnvRow& r = c.r;
  const std::string& t = c.title;
  constexpr const auto& kEquivalent = kColEquivalentValue;
  if (t == kColTaxSourceNo) {
    ClearAll(r, {kColPollutantClass, kColWaterPollutantKind, kColPollutantName, kColFeatureUnit,
                 kColFeatureFactor, kEquivalent, kColEquivalentCount, kRelief, kColUnitTax, kTax,
                 kColTaxRelief, kColTaxPaid, kDue});
  } else if (t == kColFeatureCount || t == kColFeatureFactor) {
    const Json computed = r.ComputedRecord();
    // Only rows filled from a source carry a computed record with the method under "tzzjsf", which
    // FillSampling stores. Without one nothing is computed.
    if (!computed.is_object()) return;
    const std::string method = base::MemberText(computed, "tzzjsf");
    const double quantity = r.Number(kColFeatureCount);
    const double equivalent = r.Number(kEquivalent);
    double units = 0;
    // Method "2" multiplies, so it works with a zero equivalent; the other methods divide and
    // return first when it is 0. Example: count 300 and equivalent 2 give 600 under "2" and 150 by
    // default; under "3" a factor of 0.5 gives 75.
    if (method == "2") {
      units = quantity * equivalent;
    } else if (equivalent == 0) {
      return;
    } else if (method == "3") {
      units = r.Number(kColFeatureFactor) * quantity / equivalent;
    } else {
      units = quantity / equivalent;
    }
    r.Put(kColEquivalentCount, EnvUnitsText(units));
    const double tax = r.Number(kColUnitTax) * units;
    r.PutAmount(kTax, tax);
    r.PutAmount(kDue, tax);
  } else if (t == kRelief) {
    r.PutReliefLabel(c.value.empty() ? "" : ReliefLabel(*c.book.Book(), c.value));
  }
}

}  // namespace

bool EnvCellChanged(ReportBook& book, int row, int col, EnvRuleOutcome* outcome) {
  const EnvSheet kind = ActiveEnvSheet(book);
  if (kind == EnvSheet::kNone) return false;
  // Header rows and negative columns still belong to an environmental sheet. True is returned so
  // that no other template's rules run, but no rule runs either.
  if (row < EnvFirstDataRow(kind) || col < 0) return true;
  sheet::Workbook& wb = *book.Book();
  sheet::Sheet& active = wb.GetSheet(wb.active_sheet());
  // This local sink lets every rule write to c.out without a null check when the caller passes no
  // outcome.
  EnvRuleOutcome ignored;
  const std::string text = active.DisplayText(row, col);
  const EnvRuleContext context{book,
                               EnvRow(active, row),
                               col,
                               TitleOf(col),
                               text,
                               bureau::FieldOf(text, 1),
                               outcome ? outcome : &ignored};
  switch (kind) {
    case EnvSheet::kBasicInfo:
      BasicInfoRule(context);
      break;
    case EnvSheet::kAirWater:
      AirWaterRule(context);
      break;
    case EnvSheet::kSolidWaste:
      SolidWasteRule(context);
      break;
    case EnvSheet::kNoise:
      NoiseRule(context);
      break;
    case EnvSheet::kSampling:
      SamplingRule(context);
      break;
    case EnvSheet::kNone:
      break;
  }
  return true;
}

}  // namespace mbtq::workbook
