/*
 * Checks that the template registry and the filing functions agree for every kind listed in
 * kKinds. For each kind, TemplateOf must give back that kind with a unique, non-empty title and an
 * .xlsx file. TemplateKindOf must map the title back to the kind, and FilingFunctionOfTitle must
 * find a function with the same kind and title. Titles outside the registry, and kNone itself,
 * resolve to nothing.
 */
#include "core/workbook/registry/templates.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/workbook/registry/filing_functions.h"

namespace mbtq::workbook {
namespace {

// These are the kinds the round-trip test covers. kNone is left out because it has no title, so a
// new kind is only covered once it is listed here.
constexpr TemplateKind kKinds[] = {
    TemplateKind::kLand,
    TemplateKind::kEnvSources,
    TemplateKind::kAirWater,
    TemplateKind::kSolidWaste,
    TemplateKind::kNoise,
    TemplateKind::kSampling,
    TemplateKind::kProperty,
    TemplateKind::kVehicleTaxWithholding,
    TemplateKind::kWithholdingReport,
    TemplateKind::kEntrusted,
    TemplateKind::kIncomeTaxAllocation,
    TemplateKind::kCigaretteWholesale,
    TemplateKind::kCigaretteCooperation,
    TemplateKind::kLiquorPrices,
    TemplateKind::kVehicles,
    TemplateKind::kVessels,
    TemplateKind::kHouseListing,
    TemplateKind::kRelatedParty,
    TemplateKind::kStamp,
};

TEST(TemplatesTest, EveryKindHasOneTitleAndFileAndAFunction) {
  std::set<std::string> titles;
  for (TemplateKind kind : kKinds) {
    const TemplateInfo& info = TemplateOf(kind);
    SCOPED_TRACE(std::string(info.title));
    EXPECT_EQ(info.kind, kind);
    ASSERT_FALSE(info.title.empty());
    // std::set::insert sets .second to false when the title is already present, which is how a
    // reused title is caught.
    EXPECT_TRUE(titles.insert(std::string(info.title)).second) << "title used twice";
    EXPECT_TRUE(info.file.ends_with(".xlsx"));
    EXPECT_EQ(TemplateKindOf(info.title), kind);
    const FilingFunction* function = FilingFunctionOfTitle(info.title);
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->kind, kind);
    EXPECT_EQ(function->title(), info.title);
  }
}

TEST(TemplatesTest, UnknownOrEmptyTitlesHaveNoKind) {
  EXPECT_EQ(TemplateKindOf(""), TemplateKind::kNone);
  // Lookup is by exact title. The shorter stem and a title with a trailing space both give kNone,
  // so no trimming or prefix matching is done.
  EXPECT_EQ(TemplateKindOf("印花税税源信息采集"), TemplateKind::kNone);  // the file's stem
  EXPECT_EQ(TemplateKindOf("城镇土地使用税采集模板 "), TemplateKind::kNone);
  EXPECT_TRUE(TemplateTitle(TemplateKind::kNone).empty());
  // kNone still yields a TemplateInfo, and its column map is an empty string rather than a null
  // pointer.
  EXPECT_STREQ(TemplateOf(TemplateKind::kNone).column_map, "");
}

TEST(TemplatesTest, TitlesAreTheConfiguredOnes) {
  // The titles are keys of the shipped ExcelSet.json and names of the clerk's saved folders.
  EXPECT_EQ(TemplateTitle(TemplateKind::kStamp), "印花税税源信息采集模板");
  EXPECT_EQ(TemplateTitle(TemplateKind::kLand), "城镇土地使用税采集模板");
  EXPECT_EQ(TemplateTitle(TemplateKind::kEnvSources), "环保税税源采集模板");
  EXPECT_EQ(TemplateTitle(TemplateKind::kRelatedParty), "企业年度关联业务往来报告表");
}

}  // namespace
}  // namespace mbtq::workbook
