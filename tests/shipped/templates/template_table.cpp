// Data of the template tests: the column maps are the code's contract with the templates.
#include "template_table.h"

#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/workbook/registry/column_maps.h"
#include "core/workbook/registry/filing_functions.h"

namespace test {

const std::vector<TemplateSheet>& TemplateSheets() {
  static const std::vector<TemplateSheet> kSheets = {
      {"城镇土地使用税采集模板", "城镇土地使用税模板.xlsx", "城镇土地使用税申报-土地信息采集", 5, 6,
       mbtq::workbook::kLandMap},
      {"房产税模板", "房产税模板.xlsx", "房产税申报-房产税税源信息采集", 5, 6,
       mbtq::workbook::kPropertyMap},
      {"环保税税源采集模板", "环保税税源采集模板.xlsx", "环保税基础信息采集", 6, 7,
       mbtq::workbook::kEnvSourcesMap},
      {"大气、水污染物计算",
       "大气、水污染物计算.xlsx",
       "大气、水",
       4,
       5,
       mbtq::workbook::kAirWaterMap,
       5000,
       {"AA", "AB", "AC"}},
      {"固废计算",
       "固废计算.xlsx",
       "固废",
       4,
       5,
       mbtq::workbook::kSolidWasteMap,
       5000,
       {"AA", "AB", "AC"}},
      {"噪声计算",
       "噪声计算.xlsx",
       "噪声",
       4,
       5,
       mbtq::workbook::kNoiseMap,
       5000,
       {"AA", "AB", "AC"}},
      {"抽样测算",
       "抽样测算.xlsx",
       "抽样测算",
       4,
       5,
       mbtq::workbook::kSamplingMap,
       5000,
       {"AA", "AB", "AC"}},
      {"车辆税源信息采集",
       "车辆税源信息采集.xlsx",
       "车辆税源明细采集",
       2,
       3,
       mbtq::workbook::kVehiclesMap,
       5000,
       {"AA"}},
      {"船舶税源信息采集",
       "船舶税源信息采集.xlsx",
       "船舶税源明细采集",
       2,
       3,
       mbtq::workbook::kVesselsMap,
       5000,
       {"AA"}},
      {"房源信息采集", "房源信息采集.xlsx", "房源信息采集", 2, 3, mbtq::workbook::kHouseListingMap},
      {"委托代征", "委托代征申报导入模板.xlsx", "委托代征明细报告表", 8, 9,
       mbtq::workbook::kEntrustedMap},
      {"印花税税源信息采集模板", "印花税税源信息采集.xlsx", "印花税税源信息采集表", 7, 8,
       mbtq::workbook::kStampMap, 20000},
      {"印花税税源信息采集模板", "印花税税源信息采集.xlsx", "实际结算信息", 1, 2,
       "1=序号;2=实际结算日期;3=实际结算金额", 20000},
      {"印花税税源信息采集模板", "印花税税源信息采集.xlsx", "对方书立人信息", 1, 2,
       "1=序号;2=对方书立人名称;3=对方书立人纳税人识别号（统一社会信用代码）;4=对方书立人涉及金额",
       20000},
      {"印花税台账",
       "印花税台账信息.xlsx",
       "印花税台账信息",
       3,
       4,
       "1=应税凭证编号;2=应税凭证名称;3=税目;4=子目;5=应纳税凭证书立日期;6=计税金额;7="
       "对方书立人名称;"
       "8=对方书立人纳税人识别号;9=对方书立人涉及金额;10=实际结算日期;11=实际结算金额;12="
       "减免性质代码;13=减免税额;"
       "16=uuid",
       5000,
       {"P"}},
      // Addressed by letters: the headings row and the first data row only.
      {"代收代缴车船税", "代收代缴车船税模板.xlsx", "代扣代缴车船税申报表模板", 2, 3,
       "4=身份证件类型;5=身份证件号码;11=车辆识别代码（车架号）;22=征收品目;24=税款所属期起;25="
       "税款所属期止"},
      {"代扣代缴", "代扣代缴、代收代缴税款明细报告表.xlsx", "代扣代缴、代收代缴税款明细报告表", 1,
       2, "4=征收项目;5=征收品目;9=计税依据;11=减免税额;12=税率"},
      {"卷烟消费税纳税申报表（批发）", "卷烟消费税纳税申报表（批发）.xlsx",
       "卷烟批发企业月份销售明细清单", 2, 4,
       "4=卷烟类别;5=卷烟类型;6=销售价格（元/条）;7=销售数量（万支）"},
      {"企业所得税分配表", "企业所得税分配表.xlsx", "企业所得税分配表", 6, 7,
       "2=分支机构纳税人识别号"},
      {"卷烟生产企业合作生产卷烟消费税情况报告表", "卷烟生产企业合作生产卷烟消费税情况报告表.xlsx",
       "合作生产卷烟消费税情况报告表", 4, 5, "2=企业名称"},
      {"已核定最低计税价格白酒清单", "已核定最低计税价格白酒清单.xlsx",
       "已核定最低计税价格白酒清单", 3, 4, "2=白酒品牌名称"},
  };
  // The reference points at the function-local static, so it stays valid for the rest of the
  // program.
  return kSheets;
}

// Yields an empty string when FilingFunctionOfTitle finds nothing for the title and returns null.
std::string TemplateFileOf(const std::string& title) {
  const auto* function = mbtq::workbook::FilingFunctionOfTitle(title);
  return function ? std::string(function->file()) : std::string();
}

// MBTQ_DIST is a build-time macro, and u8path reads its bytes as UTF-8.
std::filesystem::path DistDir() { return std::filesystem::u8path(MBTQ_DIST); }

// The template file names are Chinese UTF-8, so they also go through u8path. The error text from
// LoadXlsx is discarded, so a failed load shows only in the returned pointer.
std::unique_ptr<mbtq::sheet::Workbook> LoadTemplate(const std::string& file) {
  std::string error;
  return mbtq::sheet::LoadXlsx(DistDir() / "template" / std::filesystem::u8path(file), &error);
}

// Only spaces and tabs are stripped; for example "  a b\t" becomes "a b". An all-blank string ends
// empty: the first erase clears it, and npos + 1 wraps to 0 in the second.
std::string Trim(std::string s) {
  const char* kBlank = " \t";
  s.erase(0, s.find_first_not_of(kBlank));
  s.erase(s.find_last_not_of(kBlank) + 1);
  return s;
}

// For example, "1=序号;2=实际结算日期" gives (1,"序号"), (2,"实际结算日期"). Pieces without '=' are skipped,
// duplicates are kept in order, and an empty map gives an empty vector. std::stoi throws on a key
// with no leading number.
std::vector<std::pair<int, std::string>> SplitColumnMap(const std::string& map) {
  std::vector<std::pair<int, std::string>> out;
  size_t start = 0;
  while (start < map.size()) {
    size_t end = map.find(';', start);
    // The last piece has no ';' after it, so it runs to the end of the map.
    if (end == std::string::npos) end = map.size();
    const std::string pair = map.substr(start, end - start);
    const size_t eq = pair.find('=');
    if (eq != std::string::npos)
      out.emplace_back(std::stoi(pair.substr(0, eq)), Trim(pair.substr(eq + 1)));
    // Steps past the ';'. After the last piece, start is size() + 1, which ends the loop. A
    // trailing ';' leaves start at size(), so it adds no empty piece.
    start = end + 1;
  }
  return out;
}

}  // namespace test
