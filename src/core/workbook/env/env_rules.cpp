#include "core/workbook/env/env_rules.h"

#include <string>
#include <string_view>

#include "core/base/text_utils.h"
#include "core/bureau/field_utils.h"
#include "core/bureau/session.h"
#include "core/db/database.h"
#include "core/workbook/env/env_numbers.h"
#include "core/workbook/env/env_row.h"
#include "core/workbook/env/env_rule_context.h"

namespace mbtq::workbook {
namespace {

using base::Json;

constexpr char kRelief[] = "减免性质代码和项目名称";
constexpr char kDue[] = "本期应补（退）税额";
constexpr char kTax[] = "本期应纳税额";
constexpr char kDecibels[] = "监测分贝数";
constexpr int kNotAnInteger = 10000;

void ClearAll(const EnvRow& r, std::initializer_list<const char*> titles) {
  for (const char* title : titles) r.Clear(title);
}

// The title of a 0-based column in the open template's map; "" when the map has none.
std::string TitleOf(int col) {
  const auto* shared = bureau::Session().Shared();
  if (shared == nullptr || !shared->slColumnMap) return {};
  const std::string number = std::to_string(col + 1);
  for (const std::string& line : *shared->slColumnMap) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos && line.compare(0, eq, number) == 0)
      return base::Trim(std::string_view(line).substr(eq + 1));
  }
  return {};
}

void BasicInfoRule(const EnvRuleContext& c) {
  if (c.title == "污染物类别") {
    ClearAll(c.r, {"水污染物种类", "污染物名称", "征收子目"});
  } else if (c.title == "水污染物种类") {
    ClearAll(c.r, {"污染物名称", "征收子目"});
  } else if (c.title == "污染物名称") {
    c.r.Clear("征收子目");
  }
}

// The noise band of decibels above the standard (at least 1).
const char* NoiseBand(double excess) {
  if (excess < 4) return "101214101";
  if (excess < 7) return "101214102";
  if (excess < 10) return "101214103";
  if (excess < 13) return "101214104";
  if (excess < 16) return "101214105";
  return "101214106";
}

void NoiseMeasured(const EnvRuleContext& c) {
  const EnvRow& r = c.r;
  if (r.Text(kDecibels).empty()) return;
  const double decibels = r.Number(kDecibels);
  const std::string period = r.Code("噪声时段");
  const Json source = r.SourceRecord();
  int standard = 0;
  if (period == "1") {
    standard = EnvInteger(base::MemberText(source, "噪声标准值_昼间"), kNotAnInteger);
  } else if (period == "2") {
    standard = EnvInteger(base::MemberText(source, "噪声标准值_夜间"), kNotAnInteger);
  } else {
    return;
  }
  // The bands start at 1 dB: a smaller excess counts as none.
  const double excess = decibels - standard;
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
  computed["zspm_dm"] = band;
  r.PutComputedRecord(computed);
  const double unit = EnvNumber(ItemRateText(band));
  r.PutNumber("单位税额", unit);
  double tax = unit;
  if (r.Code("超标不足15天") == "1") tax /= 2;
  if (r.Code("两处以上噪声超标") == "Y") tax *= 2;
  r.PutAmount(kTax, tax);
  r.PutNumber("本期减免税额", 0);
  r.PutNumber("本期已缴税额", 0);
  r.PutAmount(kDue, tax);
}

void NoiseRule(const EnvRuleContext& c) {
  const std::string& t = c.title;
  if (t == "税源编号") {
    ClearAll(c.r, {"排放口名称或噪声源名称", "污染物类别", "单位税额", kTax, kDue});
  } else if (t == "噪声时段" || t == kDecibels || t == "超标不足15天" || t == "两处以上噪声超标") {
    NoiseMeasured(c);
  } else if (t == "本期减免税额" || t == "本期已缴税额") {
    c.r.PutAmount(kDue, c.r.Number(kTax) - c.r.Number("本期减免税额") - c.r.Number("本期已缴税额"));
  }
}

void SolidWasteRule(const EnvRuleContext& c) {
  const EnvRow& r = c.r;
  const std::string& t = c.title;
  constexpr char kMade[] = "本月固体废物的产生量(吨)";
  constexpr char kStored[] = "本月固体废物的贮存量(吨)";
  constexpr char kDisposed[] = "本月固体废物的处置量（吨）";
  constexpr char kReused[] = "本月固体废物的综合利用量（吨）";
  if (t == "税源编号") {
    ClearAll(r, {"排放口名称或噪声源名称", "污染物类别", "污染物名称", "征收子目",
                 "污染物排放量(千克或吨)", "单位税额", kTax, "本期减免税额", "本期已缴税额", kDue});
  } else if (t == kMade || t == kStored || t == kDisposed) {
    const double amount = r.Number(kMade) - r.Number(kStored) - r.Number(kDisposed);
    r.PutNumber("污染物排放量(千克或吨)", amount);
    const double tax = r.Number("单位税额") * amount;
    r.PutAmount(kTax, tax);
    r.PutAmount(kDue, tax);
    r.Put("本期减免税额", "0");
    r.Put("本期已缴税额", "0");
    r.Clear(kRelief);
    r.PutReliefLabel({});
    const Json source = r.SourceRecord();
    if (t == kStored && base::MemberText(source, "固废贮存情况").empty())
      c.out->message = "《固体废物基础信息采集表》中“贮存”未采集！";
    if (t == kDisposed && base::MemberText(source, "固废处置情况").empty())
      c.out->message = "《固体废物基础信息采集表》中“处置情况”未采集！";
  } else if (t == kReused || t == kRelief) {
    if (t == kRelief) r.PutReliefLabel(c.value.empty() ? "" : ReliefLabel(*c.book.Book(), c.value));
    const double tax = r.Number(kTax);
    const double relief = r.Number("单位税额") * r.Number(kReused);
    r.PutAmount("本期减免税额", relief);
    r.PutAmount(kDue, tax - relief);
    if (t == kReused && base::MemberText(r.SourceRecord(), "固废综合利用情况").empty())
      c.out->message = "《固体废物基础信息采集表》中“综合利用”未采集！";
  }
}

void SamplingRule(const EnvRuleContext& c) {
  const EnvRow& r = c.r;
  const std::string& t = c.title;
  constexpr char kEquivalent[] = "污染当量值（特征值）（千克或吨）";
  if (t == "税源编号") {
    ClearAll(r, {"污染物类别", "水污染物种类", "污染物名称", "特征单位", "特征系数", kEquivalent,
                 "污染当量数", kRelief, "单位税额", kTax, "本期减免税额", "本期已缴税额", kDue});
  } else if (t == "特征指标数量" || t == "特征系数") {
    const Json computed = r.ComputedRecord();
    if (!computed.is_object()) return;
    const std::string method = base::MemberText(computed, "tzzjsf");
    const double quantity = r.Number("特征指标数量");
    const double equivalent = r.Number(kEquivalent);
    double units = 0;
    if (method == "2") {
      units = quantity * equivalent;
    } else if (equivalent == 0) {
      return;
    } else if (method == "3") {
      units = r.Number("特征系数") * quantity / equivalent;
    } else {
      units = quantity / equivalent;
    }
    r.Put("污染当量数", EnvUnitsText(units));
    const double tax = r.Number("单位税额") * units;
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
  if (row < EnvFirstDataRow(kind) || col < 0) return true;
  sheet::Workbook& wb = *book.Book();
  sheet::Sheet& active = wb.GetSheet(wb.active_sheet());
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
