#include "core/workbook/env/env_sheets.h"

#include <exception>
#include <string>
#include <vector>

#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/bureau/env_rows.h"
#include "core/bureau/session.h"
#include "core/db/database.h"
#include "core/workbook/env/env_numbers.h"
#include "core/workbook/env/env_row.h"
#include "core/workbook/env/env_rules.h"

namespace mbtq::workbook {
namespace {

using base::Json;

constexpr char kNoEquivalent[] = "所选征收品目无特征值配置，请选择征收子目进行申报！";
constexpr const char* kTaxCells[] = {"本期应纳税额", "本期减免税额", "本期已缴税额",
                                     "本期应补（退）税额"};
constexpr char kAmount[] = "污染物排放量(千克或吨)";
constexpr char kEquivalent[] = "污染当量值（特征值）（千克或吨）";
constexpr char kRelief[] = "减免性质代码和项目名称";
constexpr const char* kMeasured[] = {
    "废气（废水）排放量（万标立方米、吨）", "实测浓度值（毫克/标立方米、毫克/升）",
    "月均浓度（毫克/标立方米、毫克/升）", "最高浓度（毫克/标立方米、毫克/升）"};
constexpr const char* kCoefficients[] = {"计算基数", "产污系数", "排污系数"};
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
  db::Filter filter("ZSPM_DM", base::MemberText(record, "污染物名称"));
  const std::string sub_item = base::MemberText(record, "征收子目");
  if (!sub_item.empty()) filter.And("ZSZM_DM", sub_item);
  return filter;
}

db::Dataset* OpenEquivalents() {
  db::Dataset* equivalents = db::qryCodeB();
  return equivalents && equivalents->Active() ? equivalents : nullptr;
}

// Which groups of cells a method of computing the emission leaves open.
struct MethodLocks {
  bool amount;
  bool measured;
  bool coefficients;
  bool relief;
};

MethodLocks LocksOf(std::string_view method) {
  if (method == "1") return {true, false, true, false};
  if (method == "3") return {false, true, true, true};
  if (method == "4") return {true, true, false, true};
  return {true, false, true, true};
}

void FillAirWater(ReportBook& book, const EnvRow& r, const Json& record, Json* computed) {
  (*computed)["syuuid"] = base::MemberText(record, "唯一编号");
  (*computed)["wrwdw_dm"] = base::MemberText(record, "污染物单位");
  r.Put("税源编号", Cdv(record, "税源编号"));
  r.Put("排放口名称或噪声源名称", Cdv(record, "排放口名称"));
  PutCodes(r, record, {"污染物类别", "水污染物种类", "污染物名称"});
  r.Put("污染物排放量计算方法", Cdv(record, "排放量计算方法"));

  const MethodLocks locks = LocksOf(base::MemberText(record, "排放量计算方法"));
  r.Lock(kAmount, locks.amount);
  for (const char* title : kMeasured) r.Lock(title, locks.measured);
  for (const char* title : kCoefficients) r.Lock(title, locks.coefficients);
  r.Lock(kRelief, locks.relief);

  for (int col = kAirWaterFirstEmptied; col <= kAirWaterLastEmptied; ++col)
    r.sheet().ClearCell(r.row(), col);
  const std::string unit_tax = ItemRateText(base::MemberText(record, "污染物名称"));
  r.Clear("污染当量数");
  r.Put("单位税额", unit_tax);
  ZeroTaxes(r);

  db::Dataset* equivalents = OpenEquivalents();
  if (equivalents == nullptr) {
    r.Clear(kEquivalent);
    return;
  }
  std::string equivalent;
  if (!FirstCodeRecord(equivalents, EquivalentFilter(record), "WRDLZ")) {
    base::ShowMsg(book.Owner(), kNoEquivalent);
    r.Clear("征收子目");
  } else {
    equivalent = CodeField(*equivalents, "WRDLZ");
    r.Put("征收子目", Cdv(record, "征收子目"));
  }
  r.Put(kEquivalent, equivalent);
}

void FillSolidWaste(const EnvRow& r, const Json& record, Json* computed) {
  (*computed)["syuuid"] = base::MemberText(record, "唯一编号");
  r.Put("税源编号", Cdv(record, "税源编号"));
  r.Put("排放口名称或噪声源名称", Cdv(record, "排放口名称"));
  PutCodes(r, record, {"污染物类别", "污染物名称", "征收子目"});
  const std::string unit_tax = ItemRateText(base::MemberText(record, "污染物名称"));
  for (const char* title :
       {kAmount, "本月固体废物的产生量(吨)", "本月固体废物的贮存量(吨)",
        "本月固体废物的处置量（吨）", "本月固体废物的综合利用量（吨）", kRelief})
    r.Clear(title);
  r.PutReliefLabel({});
  r.Put("单位税额", unit_tax);
  ZeroTaxes(r);
}

void FillNoise(const EnvRow& r, const Json& record, Json* computed) {
  (*computed)["syuuid"] = base::MemberText(record, "唯一编号");
  (*computed)["sfzycsbz"] = base::MemberText(record, "噪声昼夜产生");
  (*computed)["bzzzj"] = base::MemberText(record, "噪声标准值_昼间");
  (*computed)["bzzyj"] = base::MemberText(record, "噪声标准值_夜间");
  r.Put("税源编号", Cdv(record, "税源编号"));
  r.Put("排放口名称或噪声源名称", Cdv(record, "排放口名称"));
  r.Put("污染物类别", Cdv(record, "污染物类别"));
  r.Clear("监测分贝数");
  ZeroTaxes(r);
}

// False when the item has no characteristic value: nothing is written then.
bool FillSampling(ReportBook& book, const EnvRow& r, const Json& record, Json* computed) {
  (*computed)["syuuid"] = base::MemberText(record, "唯一编号");
  db::Dataset* equivalents = OpenEquivalents();
  const bool found =
      equivalents != nullptr && FirstCodeRecord(equivalents, EquivalentFilter(record), "WRDLZ");
  if (!found || CodeField(*equivalents, "TZZBZ_1") != "Y") {
    base::ShowMsg(book.Owner(), kNoEquivalent);
    return false;
  }
  const double wrdlz = EnvNumber(CodeField(*equivalents, "WRDLZ"));
  const std::string tzcwxs = CodeField(*equivalents, "tzcwxs");
  const std::string tzzjsf = CodeField(*equivalents, "TZZJSF");
  const bool sfczxj = CodeField(*equivalents, "SFCZXJ") == "Y";
  r.PutNumber(kEquivalent, wrdlz);
  r.Put("特征系数", tzcwxs);
  if (wrdlz != 0 && sfczxj) {
    r.Lock(tzzjsf != "3" ? kEquivalent : "特征系数", false);
  } else if (wrdlz == 0) {
    r.Lock(kEquivalent, false);
    if (tzzjsf == "3" && sfczxj) r.Lock("特征系数", false);
  }
  (*computed)["tzzjsf"] = tzzjsf;
  (*computed)["tzcwxs"] = tzcwxs;
  r.Put("特征单位", CodeField(*equivalents, "JSJSDWMC"));

  PutCodes(r, record, {"税源编号", "污染物类别", "水污染物种类", "污染物名称"});
  r.Put("特征指标数量", "0");
  r.Put("污染当量数", "0");
  r.Clear(kRelief);
  ZeroTaxes(r);
  r.Put("单位税额", ItemRateText(base::MemberText(record, "污染物名称")));
  return true;
}

// The hidden records, the hidden columns and the fills that show which cells are open.
void Finish(const EnvRow& r, const Json& record, const Json& computed) {
  sheet::Sheet& s = r.sheet();
  if (EnvRow::Col("本期已缴税额") > 0) r.Lock("本期已缴税额", true);
  s.SetText(r.row(), kSourceRecordColumn, CompactJson(record));
  s.SetText(r.row(), kComputedRecordColumn, CompactJson(computed));
  s.SetColumnHidden(kReliefLabelColumn, kComputedRecordColumn, true);
  const auto* shared = bureau::Session().Shared();
  const int columns =
      shared && shared->slColumnMap ? static_cast<int>(shared->slColumnMap->size()) : 0;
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
  if (filled) Finish(r, record, computed);
  wb->EndBatch();
}

void CopyRow(ReportBook& book, int from, int to) {
  sheet::Workbook* wb = book.Book();
  if (wb == nullptr || from < 0 || to < 0 || wb->SheetCount() == 0) return;
  wb->BeginBatch();
  wb->GetSheet(wb->active_sheet()).CopyRow(from, to);
  wb->EndBatch();
}

}  // namespace mbtq::workbook
