/*
 * Checks the registry lookup that maps an sbxmdm/sbbddm pair to a filing function, comparing its
 * title, column map, three code queries, extra data kind, row limit and quick-select caption, and
 * the reverse lookup by title. Each table row is one pair; a null title means the pair must find
 * no function, and an empty title means the function exists without a template. The table also
 * shows codes matching regardless of case ("HBSSYCJ", "HBSCYCSJSB") and the land function ignoring
 * sbbddm. SaveCaption is checked last for the house-listing title and another title.
 */
#include "core/workbook/registry/filing_functions.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/workbook/registry/column_maps.h"

namespace mbtq::workbook {
namespace {

TEST(FilingFunctionsTest, FunctionsFindTheirTemplateMapQueriesAndButtons) {
  using Q = CodeQuery;
  struct Case {
    const char* sbxmdm;
    const char* sbbddm;
    const char* title;  // nullptr: unknown function; "": known, no template
    const char* map;
    // Exactly three query slots, unused ones holding kNone, so an empty initializer means no
    // queries at all.
    std::array<CodeQuery, 3> queries;
    FunctionExtra extra;
    int row_limit;
    // The quick-select button caption; an empty string means the button is hidden.
    const char* quick;  // "" hidden
  };
  const Case cases[] = {
      {"cztdsyssycj",
       "whatever",
       "城镇土地使用税采集模板",
       kLandMap,
       {Q::kLandUnitTax, Q::kNone, Q::kNone},
       FunctionExtra::kNone,
       5000,
       ""},
      {"HBSSYCJ",
       "hbszcjsb",
       "噪声计算",
       kNoiseMap,
       {Q::kItemRates, Q::kNone, Q::kNone},
       FunctionExtra::kEnvSources,
       5000,
       "快速选择税源"},
      {"hbssycj",
       "HBSCYCSJSB",
       "抽样测算",
       kSamplingMap,
       {Q::kItemRates, Q::kPollutionEquivalentsY, Q::kNone},
       FunctionExtra::kEnvSources,
       5000,
       "快速选择税源"},
      {"hbssycj",
       "hbsdqsjsb",
       "大气、水污染物计算",
       kAirWaterMap,
       {Q::kItemRates, Q::kPollutionEquivalentsN, Q::kNone},
       FunctionExtra::kEnvSources,
       5000,
       "快速选择税源"},
      // Unknown environmental form: sources are fetched before the refusal.
      {"hbssycj", "other", "", "", {}, FunctionExtra::kEnvSources, 5000, "快速选择税源"},
      {"ccssyxxcj",
       "ccssyxxcj_clxxcj",
       "车辆税源信息采集",
       kVehiclesMap,
       {Q::kVehicleReliefs, Q::kLocalVehicleReliefs, Q::kUnitTax},
       FunctionExtra::kNone,
       5000,
       ""},
      {"ccssyxxcj",
       "ccssyxxcj_cbxxcj",
       "船舶税源信息采集",
       kVesselsMap,
       {Q::kVehicleReliefs, Q::kNone, Q::kUnitTax},
       FunctionExtra::kNone,
       5000,
       ""},
      {"ccssyxxcj",
       "",
       "",
       "",
       {Q::kVehicleReliefs, Q::kNone, Q::kUnitTax},
       FunctionExtra::kNone,
       5000,
       ""},
      {"wsbs168",
       "",
       "代收代缴车船税",
       "",
       {Q::kVehicleItemsWithUnits, Q::kNone, Q::kNone},
       FunctionExtra::kNone,
       5000,
       ""},
      {"wtdz",
       "",
       "委托代征",
       kEntrustedMap,
       {Q::kItemsWithUnits, Q::kNone, Q::kNone},
       FunctionExtra::kEntrustedItems,
       5000,
       ""},
      {"ndywwl",
       "",
       "企业年度关联业务往来报告表",
       "",
       {},
       FunctionExtra::kRelatedParty,
       5000,
       "选择缓存数据"},
      {"yhslfsycj",
       "",
       "印花税税源信息采集模板",
       kStampMap,
       {Q::kStampReliefs, Q::kNone, Q::kUnitTax},
       FunctionExtra::kStampItems,
       20000,
       "历史数据查看"},
      {"tdzzsfyxx", "", "房源信息采集", kHouseListingMap, {}, FunctionExtra::kNone, 5000, ""},
      {"unknown", "", nullptr, "", {}, FunctionExtra::kNone, 5000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sbxmdm) + "/" + c.sbbddm);
    const FilingFunction* function = FindFilingFunction(c.sbxmdm, c.sbbddm);
    if (c.title == nullptr) {
      EXPECT_EQ(function, nullptr);
      continue;
    }
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->title(), c.title);
    EXPECT_EQ(std::string(function->column_map()), c.map);
    // Compared as whole arrays, so both the order and the kNone padding must match.
    EXPECT_EQ(function->queries, c.queries);
    EXPECT_EQ(function->extra, c.extra);
    EXPECT_EQ(function->row_limit, c.row_limit);
    EXPECT_EQ(function->quick_caption, c.quick);
    // Only functions with a non-empty title are looked up in reverse, and the lookup must return
    // the same registry entry, not just an equal one.
    if (*c.title) {
      EXPECT_EQ(FilingFunctionOfTitle(c.title), function);
    }
  }
  // An empty title finds no function, even though several functions have one.
  EXPECT_EQ(FilingFunctionOfTitle(""), nullptr);
  // The house-listing title gets the plain save caption; another title gets the upload caption.
  EXPECT_EQ(SaveCaption("房源信息采集"), "保 存");
  EXPECT_EQ(SaveCaption("房产税模板"), "上传至电子税务局");
}

}  // namespace
}  // namespace mbtq::workbook
