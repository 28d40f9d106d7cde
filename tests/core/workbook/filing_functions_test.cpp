#include "core/workbook/filing_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "core/workbook/column_maps.h"

namespace mbtq::workbook {
namespace {

TEST(FilingFunctionsTest, FunctionsFindTheirTemplateAndMap) {
  struct Case {
    const char* sbxmdm;
    const char* sbbddm;
    const char* title;  // nullptr: no template
    const char* map;
  };
  const Case cases[] = {
      {"cztdsyssycj", "whatever", "城镇土地使用税采集模板", kLandMap},
      {"HBSSYCJ", "hbszcjsb", "噪声计算", kNoiseMap},
      {"hbssycj", "HBSCYCSJSB", "抽样测算", kSamplingMap},
      {"hbssycj", "other", nullptr, ""},
      {"ccssyxxcj", "ccssyxxcj_cbxxcj", "船舶税源信息采集", kVesselsMap},
      {"ccssyxxcj", "", nullptr, ""},
      {"wsbs168", "", "代收代缴车船税", ""},
      {"yhslfsycj", "", "印花税税源信息采集模板", kStampMap},
      {"unknown", "", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sbxmdm) + "/" + c.sbbddm);
    const FilingFunction* function = FindFilingFunction(c.sbxmdm, c.sbbddm);
    if (c.title == nullptr) {
      EXPECT_EQ(function, nullptr);
      continue;
    }
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->title, c.title);
    EXPECT_EQ(std::string(function->column_map), c.map);
    EXPECT_EQ(FilingFunctionOfTitle(c.title), function);
  }
}

}  // namespace
}  // namespace mbtq::workbook
