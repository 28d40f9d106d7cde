/*
 * Writes a tax-source record chosen for the active row into one of the four computation sheets,
 * and copies rows. FillSourceRow parses the record and runs the sheet's filler inside one batch.
 * Each filler writes the record's coded fields, resets quantities and taxes, and looks up the unit
 * tax in qryCodeA. The air/water and sampling fillers also look up the pollution equivalent in
 * qryCodeB, and each filler collects values that later rules need into a computed record. Finish
 * stores both records in the hidden columns and recolors every mapped cell of the row by its lock
 * state.
 */
#include "core/workbook/env/env_sheets.h"

#include <exception>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/bureau/env_rows.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/db/database.h"
#include "core/workbook/env/env_numbers.h"
#include "core/workbook/env/env_row.h"
#include "core/workbook/env/env_rules.h"
#include "core/workbook/registry/column_titles.h"

namespace mbtq::workbook {
namespace {

using base::Json;

constexpr char kNoEquivalent[] = "所选征收品目无特征值配置，请选择征收子目进行申报！";
// These cells are set to "0" rather than cleared, so a freshly filled row shows zero taxes before
// any rule runs.
constexpr const char* kTaxCells[] = {kColTaxDue, kColTaxRelief, kColTaxPaid, kColTaxBalance};
constexpr const auto& kAmount = kColEmissionAmount;
constexpr const auto& kEquivalent = kColEquivalentValue;
constexpr const auto& kRelief = kColReliefCode;
constexpr const char* kMeasured[] = {kColDischargeVolume, kColMeasuredConcentration,
                                     kColMonthlyConcentration, kColHighestConcentration};
constexpr const char* kCoefficients[] = {kColCalculationBase, kColProductionFactor,
                                         kColEmissionFactor};
// Columns I..S (0-based) are cleared after the locks are set and before the unit tax and taxes are
// written, so values written afterwards survive even when their columns fall in this range.
constexpr int kAirWaterFirstEmptied = 8;  // I
constexpr int kAirWaterLastEmptied = 18;  // S

std::string Cdv(const Json& record, std::string_view key) {
  return bureau::CodeDisplayValue(record, key, true);
}

void PutCodes(const EnvRow& r, const Json& record, std::initializer_list<const char*> keys) {
  for (const char* key : keys) r.Put(key, Cdv(record, key));
}

void ZeroTaxes(const EnvRow& r) {
  for (const char* title : kTaxCells) r.Put(title, "0");
}

// The equivalents' filter: the item, and its sub-item when the record names one.
db::Filter EquivalentFilter(const Json& record) {
  db::Filter filter("ZSPM_DM", base::MemberText(record, kColPollutantName));
  const std::string sub_item = base::MemberText(record, kColLevySubitem);
  // Without a sub-item the filter matches every sub-item of the item, and FirstCodeRecord then
  // logs an error if more than one record matches.
  if (!sub_item.empty()) filter.And("ZSZM_DM", sub_item);
  return filter;
}

db::Dataset* OpenEquivalents() {
  db::Dataset* equivalents = db::qryCodeB();
  // A missing or inactive dataset both become null, so callers test a single pointer.
  return equivalents && equivalents->Active() ? equivalents : nullptr;
}

// Which groups of cells a method of computing the emission leaves open.
struct MethodLocks {
  bool amount;
  bool measured;
  bool coefficients;
  bool relief;
};

// Each flag is passed to Lock as its locked argument. Method "1" gives false for measured and
// relief; "3" only for amount; "4" only for coefficients; any other method only for measured.
MethodLocks LocksOf(std::string_view method) {
  if (method == "1") return {true, false, true, false};
  if (method == "3") return {false, true, true, true};
  if (method == "4") return {true, true, false, true};
  return {true, false, true, true};
}

void FillAirWater(ReportBook& book, const EnvRow& r, const Json& record, Json* computed) {
  (*computed)["syuuid"] = base::MemberText(record, "唯一编号");
  (*computed)["wrwdw_dm"] = base::MemberText(record, kColPollutantUnit);
  // Each field is written from the record's code and display value through CodeDisplayValue.
  r.Put(kColTaxSourceNo, Cdv(record, kColTaxSourceNo));
  r.Put(kColOutletOrNoiseSource, Cdv(record, kColOutletName));
  PutCodes(r, record, {kColPollutantClass, kColWaterPollutantKind, kColPollutantName});
  r.Put(kColEmissionCalcMethod, Cdv(record, kColEmissionMethod));

  const MethodLocks locks = LocksOf(base::MemberText(record, kColEmissionMethod));
  r.Lock(kAmount, locks.amount);
  for (const char* title : kMeasured) r.Lock(title, locks.measured);
  for (const char* title : kCoefficients) r.Lock(title, locks.coefficients);
  r.Lock(kRelief, locks.relief);

  for (int col = kAirWaterFirstEmptied; col <= kAirWaterLastEmptied; ++col)
    r.sheet().ClearCell(r.row(), col);
  const std::string unit_tax = ItemRateText(base::MemberText(record, kColPollutantName));
  r.Clear(kColEquivalentCount);
  r.Put(kColUnitTax, unit_tax);
  ZeroTaxes(r);

  db::Dataset* equivalents = OpenEquivalents();
  // Without the equivalents dataset, the sub-item is left as it was and the equivalent is emptied.
  // The unit tax and zeroed taxes are already written, and Finish still runs.
  if (equivalents == nullptr) {
    r.Clear(kEquivalent);
    return;
  }
  std::string equivalent;
  // With no matching equivalent, a message is shown and the sub-item is emptied. The equivalent
  // stays empty, so the Put below clears that cell.
  if (!FirstCodeRecord(equivalents, EquivalentFilter(record), "WRDLZ")) {
    base::ShowMsg(book.Owner(), kNoEquivalent);
    r.Clear(kColLevySubitem);
  } else {
    equivalent = CodeField(*equivalents, "WRDLZ");
    r.Put(kColLevySubitem, Cdv(record, kColLevySubitem));
  }
  r.Put(kEquivalent, equivalent);
}

void FillSolidWaste(const EnvRow& r, const Json& record, Json* computed) {
  (*computed)["syuuid"] = base::MemberText(record, "唯一编号");
  r.Put(kColTaxSourceNo, Cdv(record, kColTaxSourceNo));
  r.Put(kColOutletOrNoiseSource, Cdv(record, kColOutletName));
  PutCodes(r, record, {kColPollutantClass, kColPollutantName, kColLevySubitem});
  const std::string unit_tax = ItemRateText(base::MemberText(record, kColPollutantName));
  for (const char* title :
       {kAmount, kColWasteProduced, kColWasteStored, kColWasteDisposed, kColWasteUsed, kRelief})
    r.Clear(title);
  r.PutReliefLabel({});
  r.Put(kColUnitTax, unit_tax);
  ZeroTaxes(r);
}

void FillNoise(const EnvRow& r, const Json& record, Json* computed) {
  (*computed)["syuuid"] = base::MemberText(record, "唯一编号");
  (*computed)["sfzycsbz"] = base::MemberText(record, kColNoiseDayNight);
  (*computed)["bzzzj"] = base::MemberText(record, kColNoiseStandardDay);
  (*computed)["bzzyj"] = base::MemberText(record, kColNoiseStandardNight);
  r.Put(kColTaxSourceNo, Cdv(record, kColTaxSourceNo));
  r.Put(kColOutletOrNoiseSource, Cdv(record, kColOutletName));
  r.Put(kColPollutantClass, Cdv(record, kColPollutantClass));
  // The reading is cleared so that NoiseMeasured recomputes the band, unit tax and balance once a
  // reading is typed. It takes the standards from the source record that Finish stores.
  r.Clear(kColDecibels);
  ZeroTaxes(r);
}

// False when the item has no characteristic value: nothing is written then.
bool FillSampling(ReportBook& book, const EnvRow& r, const Json& record, Json* computed) {
  (*computed)["syuuid"] = base::MemberText(record, "唯一编号");
  db::Dataset* equivalents = OpenEquivalents();
  const bool found =
      equivalents != nullptr && FirstCodeRecord(equivalents, EquivalentFilter(record), "WRDLZ");
  // The || short-circuits when no record was found, so a null dataset is never read.
  if (!found || CodeField(*equivalents, "TZZBZ_1") != "Y") {
    base::ShowMsg(book.Owner(), kNoEquivalent);
    return false;
  }
  const double wrdlz = EnvNumber(CodeField(*equivalents, "WRDLZ"));
  const std::string tzcwxs = CodeField(*equivalents, "tzcwxs");
  const std::string tzzjsf = CodeField(*equivalents, "TZZJSF");
  const bool sfczxj = CodeField(*equivalents, "SFCZXJ") == "Y";
  r.PutNumber(kEquivalent, wrdlz);
  r.Put(kColFeatureFactor, tzcwxs);
  // With a nonzero equivalent and SFCZXJ "Y", the equivalent opens unless the method is "3", in
  // which case the factor opens instead. A zero equivalent always opens the equivalent, and also
  // the factor under method "3" with SFCZXJ "Y". Other cases leave the locks as they were.
  if (wrdlz != 0 && sfczxj) {
    r.Lock(tzzjsf != "3" ? kEquivalent : kColFeatureFactor, false);
  } else if (wrdlz == 0) {
    r.Lock(kEquivalent, false);
    if (tzzjsf == "3" && sfczxj) r.Lock(kColFeatureFactor, false);
  }
  (*computed)["tzzjsf"] = tzzjsf;
  (*computed)["tzcwxs"] = tzcwxs;
  r.Put(kColFeatureUnit, CodeField(*equivalents, "JSJSDWMC"));

  PutCodes(r, record,
           {kColTaxSourceNo, kColPollutantClass, kColWaterPollutantKind, kColPollutantName});
  // The count and the equivalent count start at "0", so the row shows values before SamplingRule
  // first runs.
  r.Put(kColFeatureCount, "0");
  r.Put(kColEquivalentCount, "0");
  r.Clear(kRelief);
  ZeroTaxes(r);
  r.Put(kColUnitTax, ItemRateText(base::MemberText(record, kColPollutantName)));
  return true;
}

// The hidden records, the hidden columns and the fills that show which cells are open.
void Finish(const EnvRow& r, const Json& record, const Json& computed) {
  sheet::Sheet& s = r.sheet();
  // The lock applies only when the title maps to a column index above 0.
  if (EnvRow::Col(kColTaxPaid) > 0) r.Lock(kColTaxPaid, true);
  s.SetText(r.row(), kSourceRecordColumn, CompactJson(record));
  s.SetText(r.row(), kComputedRecordColumn, CompactJson(computed));
  // AA through AC stay hidden, so the label and both JSON records are kept out of view.
  s.SetColumnHidden(kReliefLabelColumn, kComputedRecordColumn, true);
  const auto* shared = bureau::Session().Shared();
  const int columns =
      shared && shared->slColumnMap ? static_cast<int>(shared->slColumnMap->size()) : 0;
  // Fills cover columns 0 up to the number of map entries, grey for locked cells and white for
  // open ones, so the colors match the locks that the filler just set.
  for (int col = 0; col < columns; ++col)
    s.SetFillColor(sheet::Range{r.row(), col, r.row(), col},
                   s.IsLocked(r.row(), col) ? kLockedFill : kOpenFill);
}

}  // namespace

void FillSourceRow(ReportBook& book, std::string_view record_text) {
  const Json record = base::ParseOutsideJson(record_text);
  if (!record.is_object()) return;
  const EnvSheet kind = ActiveEnvSheet(book);
  sheet::Workbook* wb = book.Book();
  // The basic-information sheet has no filler, and the target row comes from book.iActiveRow,
  // which must be set.
  if (wb == nullptr || book.iActiveRow < 0 || kind == EnvSheet::kNone ||
      kind == EnvSheet::kBasicInfo)
    return;
  const EnvRow r(wb->GetSheet(wb->active_sheet()), book.iActiveRow);
  Json computed = Json::object();
  wb->BeginBatch();
  bool filled = true;
  switch (kind) {
    case EnvSheet::kAirWater:
      FillAirWater(book, r, record, &computed);
      break;
    case EnvSheet::kSolidWaste:
      FillSolidWaste(r, record, &computed);
      break;
    case EnvSheet::kNoise:
      FillNoise(r, record, &computed);
      break;
    case EnvSheet::kSampling:
      filled = FillSampling(book, r, record, &computed);
      break;
    default:
      break;
  }
  // A refused sampling fill skips Finish, so the row's hidden records and fills keep their
  // previous contents.
  if (filled) Finish(r, record, computed);
  wb->EndBatch();
}

void CopyRow(ReportBook& book, int from, int to) {
  sheet::Workbook* wb = book.Book();
  if (wb == nullptr || from < 0 || to < 0 || wb->SheetCount() == 0) return;
  // The copy runs inside one batch, as fills do.
  wb->BeginBatch();
  wb->GetSheet(wb->active_sheet()).CopyRow(from, to);
  wb->EndBatch();
}

}  // namespace mbtq::workbook
