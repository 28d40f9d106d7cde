/*
 * Holds the template-specific validation rules used when a workbook is checked. TemplateRowRules
 * and PerRowRules check one row of one sheet, chosen by template kind and sheet caption.
 * RelatedPartySheetRules checks whole sheets of the related-party report. A rule returns the first
 * CheckFailure it meets, carrying its message and cell, or an empty result when the row passes.
 * Rules that compare rows use the caller's SheetMemory, which remembers keys, tax sources and
 * emission amounts. So rows must be passed in order with the same memory for each sheet, and a
 * duplicate is always reported against the earlier row.
 */
#include "core/workbook/checks/check_rules.h"

#include <array>
#include <string_view>

#include "core/base/text_utils.h"
#include "core/bureau/field_utils.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/registry/column_titles.h"
#include "core/workbook/registry/templates.h"

namespace mbtq::workbook {
namespace {

constexpr int kAirWaterSourceColumn = 27;  // AB: the tax source record as JSON

// The value must be above `above` and at most `at_most`, or below it when `upper_open` is set. A
// negative `at_most` means there is no upper bound.
struct Bounds {
  std::string_view code;
  const char* column;
  double above;     // the value must be above this
  double at_most;   // and at most this (negative: no upper bound)
  bool upper_open;  // "below" rather than "at most"
  const char* message;
};

constexpr std::array<Bounds, 9> kVehicleBounds{{
    {"101140101", kColDisplacement, 0, 1, false, "排（气）量（升） 应在0~1(含)升之间！"},
    {"101140102", kColDisplacement, 1, 1.6, false, "排（气）量（升） 应在1~1.6(含)升之间！"},
    {"101140103", kColDisplacement, 1.6, 2.0, false, "排（气）量（升） 应在1.6~2.0(含)升之间！"},
    {"101140104", kColDisplacement, 2.0, 2.5, false, "排（气）量（升） 应在2.0~2.5(含)升之间！"},
    {"101140105", kColDisplacement, 2.5, 3.0, false, "排（气）量（升） 应在2.5~3.0(含)升之间！"},
    {"101140106", kColDisplacement, 3.0, 4.0, false, "排（气）量（升） 应在3.0~4.0(含)升之间！"},
    {"101140107", kColDisplacement, 4, -1, false, "排（气）量（升） 应在4升以上！"},
    {"101140211", kColSeats, 0, 20, true, "核定载客 应在0（不含）~20(不含)人之间！"},
    // 20 or more: "above" is inclusive here, see InBounds.
    {"101140212", kColSeats, 20, -1, false, "核定载客 应在20人以上！"},
}};

constexpr std::array<Bounds, 12> kVesselBounds{{
    {"101140611", kColNetTonnage, 0, 200, false, "净吨位 应在0~200(含)之间！"},
    {"101140621", kColNetTonnage, 0, 200, false, "净吨位 应在0~200(含)之间！"},
    {"101140612", kColNetTonnage, 200, 2000, false, "净吨位 应在200~2000(含)之间！"},
    {"101140622", kColNetTonnage, 200, 2000, false, "净吨位 应在200~2000(含)之间！"},
    {"101140613", kColNetTonnage, 2000, 10000, false, "净吨位 应在2000~10000(含)之间！"},
    {"101140623", kColNetTonnage, 2000, 10000, false, "净吨位 应在2000~10000(含)之间！"},
    {"101140614", kColNetTonnage, 10000, -1, false, "净吨位 应在10000以上！"},
    {"101140624", kColNetTonnage, 10000, -1, false, "净吨位 应在10000以上！"},
    {"101140631", kColHullLength, 0, 10, false, "艇身长度 应在0~10(含)米之间！"},
    {"101140632", kColHullLength, 10, 18, false, "艇身长度 10~18(含)米之间！"},
    {"101140633", kColHullLength, 18, 30, false, "艇身长度 应在18~30(含)米之间！"},
    {"101140634", kColHullLength, 30, -1, false, "艇身长度 应在30米以上！"},
}};

// For example, 1.6 passes code 101140102 (1, 1.6] and fails 101140103 (1.6, 2.0]. Code 101140212
// alone accepts a value equal to its bound, so 20 seats pass it and fail 101140211 (0, 20).
bool InBounds(const Bounds& b, double value) {
  if (b.code == "101140212") return value >= b.above;
  if (value <= b.above) return false;
  if (b.at_most < 0) return true;
  return b.upper_open ? value < b.at_most : value <= b.at_most;
}

// Checks every table entry whose code matches. Codes with no entry pass unchecked.
template <size_t N>
CheckFailure CheckBounds(const std::array<Bounds, N>& table, const FilingContext& context,
                         const sheet::Sheet& sheet, int row, std::string_view code) {
  for (const Bounds& b : table) {
    if (b.code != code) continue;
    const int col = context.Column(b.column);
    if (!InBounds(b, CellNumber(sheet, row, col))) return Fail(b.message, row, col);
  }
  return {};
}

// "alt;alt" of "title,title": the first alternative whose key an earlier row already had.
struct KeyColumn {
  std::string title;
  int col;
};

// Each alternative's key starts with its own index, so alternatives never collide with one
// another. Each cell's text is bracketed together with the suffix, so a VIN "ABC" becomes key
// "0:[ABC]". An alternative with any empty cell is skipped. The memory keeps the 1-based row of
// the first occurrence, which the message names next to the current row.
CheckFailure DuplicateKey(const sheet::Sheet& sheet, int row, SheetMemory& memory,
                          const std::vector<std::vector<KeyColumn>>& alternatives,
                          std::string_view suffix) {
  for (size_t alt = 0; alt < alternatives.size(); ++alt) {
    std::string key = std::to_string(alt) + ":";
    std::string titles;
    bool complete = true;
    for (const KeyColumn& column : alternatives[alt]) {
      const std::string text = CellText(sheet, row, column.col);
      if (text.empty()) {
        complete = false;
        break;
      }
      key += "[" + text + std::string(suffix) + "]";
      titles += (titles.empty() ? "" : ",") + column.title;
    }
    if (!complete) continue;
    auto [it, fresh] = memory.keys.emplace(std::move(key), row + 1);
    if (!fresh) {
      const int col = alternatives[alt].front().col;
      return Fail(Printf("【%s】 第 %s、%d 行 重复", titles.c_str(),
                         std::to_string(it->second).c_str(), row + 1),
                  row, col);
    }
  }
  return {};
}

// Splits "a,b;c" into alternatives [a,b] and [c]. Column titles the context cannot find keep the
// index the context returns for them.
std::vector<std::vector<KeyColumn>> KeyDefinition(const FilingContext& context,
                                                  std::string_view definition) {
  std::vector<std::vector<KeyColumn>> alternatives;
  for (const std::string& alt : base::SplitText(definition, ";")) {
    std::vector<KeyColumn> columns;
    for (const std::string& title : base::SplitText(alt, ","))
      columns.push_back({title, context.Column(title)});
    if (!columns.empty()) alternatives.push_back(std::move(columns));
  }
  return alternatives;
}

bool IsTransactionTable(std::string_view caption) {
  return caption == "G102000有形资产所有权交易表" || caption == "G103000无形资产所有权交易表" ||
         caption == "G104000有形资产使用权交易表" || caption == "G105000无形资产使用权交易表" ||
         caption == "G106000金融资产交易表" || caption == "G108000关联劳务表";
}

// The block suffix of a transaction table's party row (1-based), "" outside the blocks.
const char* BlockSuffix(int row) {
  if (row >= 6 && row <= 10) return "_1";
  if (row >= 13 && row <= 17) return "_2";
  if (row >= 21 && row <= 25) return "_3";
  if (row >= 28 && row <= 32) return "_4";
  return nullptr;
}

CheckFailure AirWaterRules(const FilingContext& context, const sheet::Sheet& sheet, int row,
                           SheetMemory& memory) {
  const auto col = [&](const char* title) { return context.Column(title); };
  const std::string method = FirstPiece(CellText(sheet, row, col(kColEmissionCalcMethod)));
  const int measured = col(kColMeasuredConcentration);
  const int average = col(kColMonthlyConcentration);
  const int highest = col(kColHighestConcentration);
  const bool measured_nonzero = CellNumber(sheet, row, measured) != 0;
  // Method 1 (the text before the separator) with a nonzero measured value needs both the highest
  // and the monthly average concentration above zero. Method 2 only rejects a filled value that is
  // not positive.
  if (method == "1" && measured_nonzero &&
      !(CellNumber(sheet, row, highest) > 0 && CellNumber(sheet, row, average) > 0))
    return Fail(Printf("第 %d 行，“自动监测实测浓度非零，最高浓度或月均浓度只能大于零”！", row + 1),
                row, highest);
  if (method == "2" && measured_nonzero) {
    for (int c : {average, highest})
      if (CellFilled(sheet, row, c) && !(CellNumber(sheet, row, c) > 0))
        return Fail(
            Printf("第 %d 行，“机构监测实测浓度非零，最高浓度或月均浓度只能大于零或不填写”！",
                   row + 1),
            row, c);
  }
  if (method == "4" && !CellFilled(sheet, row, col(kColProductionFactor)) &&
      !CellFilled(sheet, row, col(kColEmissionFactor)))
    return Fail(Printf("第 %d 行，“产污系数及排污系数”必须填写一项！", row + 1), row,
                col(kColProductionFactor));
  const int amount_col = col(kColDischargeVolume);
  // The duplicate and amount checks run only when the discharge column exists and is editable on
  // this row.
  if (amount_col < 0 || sheet.IsLocked(row, amount_col)) return {};
  const std::string month = CellText(sheet, row, col(kColMonth));
  const std::string source =
      bureau::JsonValueOf(CellText(sheet, row, kAirWaterSourceColumn), "唯一编号");
  if (!source.empty()) {
    // Key is the tax source's unique number plus the month, joined with a unit separator. The same
    // source in the same month on two rows is a duplicate.
    auto [it, fresh] = memory.sources.emplace(source + "\x1f" + month, row + 1);
    if (!fresh) return Fail(Printf("第 %d 行，税源信息有重复！", row + 1), row, 0);
  }
  const std::string number = CellText(sheet, row, col(kColTaxSourceNo));
  const double amount = CellNumber(sheet, row, amount_col);
  // Rows with the same tax source number and month must all give the same discharge amount. For
  // example, rows 8 and 9 with 100 and row 12 with 120 fail at row 12, listing "[8,9]". Matching
  // rows are added to the list.
  auto [it, fresh] = memory.emissions.try_emplace(number + "\x1f" + month);
  if (fresh) {
    it->second = {{row + 1}, amount};
    return {};
  }
  if (it->second.amount != amount) {
    std::string rows;
    for (int r : it->second.rows) rows += (rows.empty() ? "" : ",") + std::to_string(r);
    return Fail(Printf("请核查废气、废水排放量填写是否正确(第 %s、%d 行不一致)！",
                       ("[" + rows + "]").c_str(), row + 1),
                row, amount_col);
  }
  it->second.rows.push_back(row + 1);
  return {};
}

CheckFailure VehicleRules(const FilingContext& context, const sheet::Sheet& sheet, int row,
                          SheetMemory& memory) {
  const std::string kind = CellText(sheet, row, context.Column(kColVehicleType));
  // A hidden code of 0211 marks vehicles whose curb weight must be above zero.
  if (CellText(sheet, row, context.Column(kColHidden)) == "0211") {
    const int c = context.Column(kColCurbWeight);
    if (!(CellNumber(sheet, row, c) > 0))
      return Fail(Printf("车辆类型为 %s,整备质量(吨) 不能为空，请填写正确！", kind.c_str()), row,
                  c);
  }
  if (CheckFailure f = CheckBounds(kVehicleBounds, context, sheet, row, FirstPiece(kind)); f.failed)
    return f;
  return DuplicateKey(sheet, row, memory, KeyDefinition(context, kColVin), "");
}

CheckFailure VesselRules(const FilingContext& context, const sheet::Sheet& sheet, int row,
                         SheetMemory& memory) {
  const std::string kind = CellText(sheet, row, context.Column(kColVesselType));
  const std::string hidden = CellText(sheet, row, context.Column(kColHidden));
  const auto positive = [&](const char* title, const char* format) -> CheckFailure {
    const int c = context.Column(title);
    if (CellNumber(sheet, row, c) > 0) return {};
    return Fail(Printf(format, kind.c_str()), row, c);
  };
  if (hidden == "0211")
    if (CheckFailure f = positive(kColNetTonnage, "船舶种类为 %s,净吨位 不能为空，请填写正确！");
        f.failed)
      return f;
  if (hidden == "0310")
    if (CheckFailure f =
            positive(kColHullLength, "船舶种类为 %s,艇身长度（总长） 不能为空，请填写正确！");
        f.failed)
      return f;
  const std::string code = FirstPiece(kind);
  if (CheckFailure f = CheckBounds(kVesselBounds, context, sheet, row, code); f.failed) return f;
  // Compares strings. With the size check, only the nine-digit codes 101140621 to 101140624 also
  // need a positive engine power.
  if (code >= "101140621" && code <= "101140624" && code.size() == 9)
    if (CheckFailure f = positive(kColEnginePower, "船舶种类为 %s,主机功率 不能为空，请填写正确！");
        f.failed)
      return f;
  return DuplicateKey(sheet, row, memory, KeyDefinition(context, kColVesselRegNo), "");
}

// An empty cell passes. A date or period bound that cannot be read fails like an out-of-range
// date. Both ends are inclusive.
CheckFailure WithinPeriod(const FilingContext& context, const sheet::Sheet& sheet, int row, int col,
                          std::string_view title) {
  const std::string text = CellText(sheet, row, col);
  if (text.empty()) return {};
  base::CivilDate date, from, to;
  const bool ok = DateOf(text, &date) && DateOf(context.sssq_q, &from) &&
                  DateOf(context.sssq_z, &to) && CompareDates(date, from) >= 0 &&
                  CompareDates(date, to) <= 0;
  if (ok) return {};
  return Fail(Printf("%s(%s)必须在属期(%s至%s)之内！", std::string(title).c_str(), text.c_str(),
                     context.sssq_q.c_str(), context.sssq_z.c_str()),
              row, col);
}

CheckFailure EntrustedRules(const FilingContext& context, const sheet::Sheet& sheet, int row) {
  // Compares the row's date with the header date in the 0-based row 3. The sign turns one
  // comparison into two checks: with -1 the start fails only when earlier than the header date in
  // column 1, and with 1 the end fails only when later than the header date in column 4.
  // Unreadable dates pass.
  const auto outside = [&](const char* title, int header_col, int sign) -> CheckFailure {
    const int col = context.Column(title);
    const std::string text = CellText(sheet, row, col);
    const std::string header = CellText(sheet, 3, header_col);
    base::CivilDate date, bound;
    if (!DateOf(text, &date) || !DateOf(header, &bound)) return {};
    if (CompareDates(date, bound) * sign <= 0) return {};
    return Fail(Printf("实际属期(%s)必须在表头属期(%s)之内！", text.c_str(), header.c_str()), row,
                col);
  };
  if (CheckFailure f = outside(kColPeriodFrom, 1, -1); f.failed) return f;
  return outside(kColPeriodTo, 4, 1);
}

}  // namespace

CheckFailure TemplateRowRules(const FilingContext& context, const sheet::Sheet& sheet, int row,
                              SheetMemory& memory) {
  const TemplateKind kind = context.kind;
  const std::string& caption = sheet.caption();
  const auto col = [&](const char* t) { return context.Column(t); };
  if (kind == TemplateKind::kSolidWaste && caption == kSolidWasteSheet) {
    const int amount = col(kColWasteUsed);
    if (CellFilled(sheet, row, col(kColReliefCode)) && CellNumber(sheet, row, amount) == 0)
      return Fail(CellMessage(row, amount,
                              "当录入了减免性质代码和项目名称时，本月固体废物的综合利用量必须大于"
                              "‘0’！"),
                  row, amount);
  } else if (kind == TemplateKind::kSampling && caption == kSamplingSheet) {
    const int c = col(kColFeatureFactor);
    if (c >= 0 && !sheet.IsLocked(row, c) && !CellFilled(sheet, row, c))
      return Fail(CellMessage(row, c, "请输入特征系数！"), row, c);
  } else if (kind == TemplateKind::kAirWater && caption == kAirWaterSheet) {
    return AirWaterRules(context, sheet, row, memory);
  } else if (kind == TemplateKind::kEnvSources && caption == kEnvBasicInfoSheet) {
    // The outlet number and the two coordinates are required only when cell (2,5) of the sheet is
    // filled.
    if (!CellFilled(sheet, 2, 5)) return {};
    const std::array<std::pair<const char*, const char*>, 3> required{{
        {kColOutletNo, "请输入排放口编号！"},
        {kColLongitude, "请输入排放口坐标－经度！"},
        {kColLatitude, "请输入排放口坐标－纬度！"},
    }};
    for (const auto& [t, message] : required) {
      const int c = col(t);
      if (!CellFilled(sheet, row, c)) return Fail(CellMessage(row, c, message), row, c);
    }
  } else if (kind == TemplateKind::kVehicleTaxWithholding &&
             caption == kVehicleTaxWithholdingSheet) {
    constexpr int kAD = 29, kAF = 31;
    // Does not fail the row. It keeps only the first such failure in memory.pending and returns a
    // pass.
    if (CellNumber(sheet, row, kAD) > 0 && !CellFilled(sheet, row, kAF) && !memory.pending.failed)
      memory.pending = Fail(CellMessage(row, kAF, "请选择减免性质！"), row, kAF);
  }
  return {};
}

CheckFailure PerRowRules(const FilingContext& context, const sheet::Sheet& sheet, int row,
                         SheetMemory& memory) {
  const TemplateKind kind = context.kind;
  const std::string& caption = sheet.caption();
  if (kind == TemplateKind::kEntrusted && caption == kEntrustedSheet)
    return EntrustedRules(context, sheet, row);
  if (kind == TemplateKind::kStamp && caption == kStampMainSheet) {
    for (const char* t : {kColVoucherDate, kColSettlementDate})
      if (CheckFailure f = WithinPeriod(context, sheet, row, context.Column(t), t); f.failed)
        return f;
    return DuplicateKey(sheet, row, memory, KeyDefinition(context, kColNo), "");
  }
  if (kind == TemplateKind::kStamp && caption == kSettlementSheet)
    return WithinPeriod(context, sheet, row, 1, kColSettlementDate);
  if (kind == TemplateKind::kVehicles && caption == kVehiclesSheet)
    return VehicleRules(context, sheet, row, memory);
  if (kind == TemplateKind::kVessels && caption == kVesselsSheet)
    return VesselRules(context, sheet, row, memory);
  if (kind == TemplateKind::kRelatedParty && IsTransactionTable(caption)) {
    // BlockSuffix takes a 1-based row, so the 0-based row is raised by one. Rows outside the party
    // blocks are not checked for duplicates.
    const char* suffix = BlockSuffix(row + 1);
    if (suffix == nullptr) return {};
    // Uses the fixed column index 3 for the party name instead of a title lookup in the context.
    return DuplicateKey(sheet, row, memory, {{{"关联方名称", 3}}}, suffix);
  }
  return {};
}

namespace {

struct TableWords {
  std::string_view caption;
  const char* kind;
  const char* out;
  const char* in;
};

constexpr std::array<TableWords, 6> kTableWords{{
    {"G102000有形资产所有权交易表", "有形资产所有权出让或受让", "有形资产所有权出让",
     "有形资产所有权受让"},
    {"G103000无形资产所有权交易表", "无形资产所有权出让或受让", "无形资产所有权出让",
     "无形资产所有权受让"},
    {"G104000有形资产使用权交易表", "有形资产使用权出让或受让", "有形资产使用权出让",
     "有形资产使用权受让"},
    {"G105000无形资产使用权交易表", "无形资产使用权出让或受让", "无形资产使用权出让",
     "无形资产使用权受让"},
    {"G106000金融资产交易表", "金融资产出让或受让", "金融资产出让", "金融资产受让"},
    {"G108000关联劳务表", "劳务收入或支付", "劳务收入", "劳务支付"},
}};

// All rows below are 1-based in column F. Rows 11, 18, 26 and 33 follow their five party rows; a
// nonzero value there needs all five rows above it positive. Rows 20 and 35 are checked against
// rows 12 + 19 and 27 + 34.
CheckFailure TransactionTableRules(const sheet::Sheet& sheet, const TableWords& words) {
  constexpr int kF = 5;
  const auto f = [&](int row1) { return CellNumber(sheet, row1 - 1, kF); };
  for (int others : {11, 18, 26, 33}) {
    if (f(others) == 0) continue;
    for (int r = others - 5; r < others; ++r)
      if (!(f(r) > 0))
        return Fail(
            CellMessage(others - 1, kF, "请先将前5位关联方信息填写完整，再填写其它关联方金额！"),
            others - 1, kF);
  }
  const auto at = [&](int row1, const char* format, const char* word) {
    return Fail(CellMessage(row1 - 1, kF, Printf(format, word)), row1 - 1, kF);
  };
  // When rows 12, 19, 27 and 34 are all zero, rows 20 and 35 must be zero as well.
  if (f(12) == 0 && f(19) == 0 && f(27) == 0 && f(34) == 0) {
    if (f(20) != 0) return at(20, "请先填写境外或境内关联%s信息！", words.kind);
    if (f(35) != 0) return at(35, "请先填写境外或境内关联%s信息！", words.kind);
    return {};
  }
  constexpr const char* kTotal = "境内外关联和非关联%s合计不得小于上面的合计！";
  // For example, row 12 = 50 and row 19 = 30 need row 20 to be at least 80.
  if ((f(12) != 0 || f(19) != 0) && f(20) < f(12) + f(19)) return at(20, kTotal, words.out);
  if ((f(27) != 0 || f(34) != 0) && f(35) < f(27) + f(34)) return at(35, kTotal, words.in);
  return {};
}

}  // namespace

CheckFailure RelatedPartySheetRules(const FilingContext& context, sheet::Workbook& book,
                                    sheet::Sheet& sheet) {
  if (context.kind != TemplateKind::kRelatedParty) return {};
  const std::string& caption = sheet.caption();
  for (const TableWords& words : kTableWords)
    if (caption == words.caption) return TransactionTableRules(sheet, words);
  // Only the single cell at 0-based row 17, column 4 is tested.
  if (caption == "G109000权益性投资表") {
    if (!(CellNumber(sheet, 17, 4) > 0)) return Fail("“实收资本（股本）金额”不得全为0！", 17, 4);
    return {};
  }
  if (caption == "G100000中华人民共和国企业年度关联业务往来汇总表") {
    const sheet::Sheet* info = book.FindSheet("G000000报告企业信息表");
    // Applies only when the information sheet exists and both of its choices have code 0. The
    // summary then needs nonzero amounts in both columns 2 and 5 of its 0-based row 19.
    if (info && FirstPiece(CellText(*info, 15, 4)) == "0" &&
        FirstPiece(CellText(*info, 16, 15)) == "0" &&
        !(CellNumber(sheet, 19, 2) != 0 && CellNumber(sheet, 19, 5) != 0))
      return Fail(
          "当G000000表 “120企业集团最终控股企业”栏选“否”，G000000表“123被指定为国别报告的报送"
          "企业”栏应选“否”时，监控第15行第1列“境外关联交易金额交易合计”的金额，和第15行第2列“"
          "境内关联交易金额交易合计”的金额均不得为零！",
          19, 2);
    return {};
  }
  if (caption == "G000000报告企业信息表") {
    const std::string e16 = FirstPiece(CellText(sheet, 15, 4));
    const std::string p17 = FirstPiece(CellText(sheet, 16, 15));
    // The two choices exclude each other. When one is set to "1", the other is overwritten with
    // "0|否" before the failure is returned, so the sheet already holds the corrected choice.
    if (e16 == "1" && p17 != "0") {
      sheet.SetText(16, 15, "0|否");
      return Fail(
          "当“119企业集团最终控股企业”栏选“是”时，“122被指定为国别报告的报送企业”栏应选"
          "“否”！",
          16, 15);
    }
    if (p17 == "1" && e16 != "0") {
      sheet.SetText(15, 4, "0|否");
      return Fail(
          "当“122被指定为国别报告的报送企业”栏选“是”时，“119企业集团最终控股企业”栏应选"
          "“否”！",
          15, 4);
    }
    // Takes 1-based rows and looks only at the 0-based column 1; the section counts as empty when
    // no row there is filled.
    const auto none = [&](int first, int last) {
      for (int r = first; r <= last; ++r)
        if (CellFilled(sheet, r - 1, 1)) return false;
      return true;
    };
    if (none(21, 23)) return Fail("“200企业内部部门信息”至少填报一行数据！", 20, 1);
    if (none(26, 28)) return Fail("“300企业高级管理人员信息”至少填报一行数据！", 25, 1);
    if (none(31, 35)) return Fail("“400企业股东信息（前五位）”至少填报一行数据！", 30, 1);
  }
  return {};
}

}  // namespace mbtq::workbook
