/*
 * Covers how bureau answers about environmental tax sources become caption-keyed rows in the
 * session's shared objects. BuildEnvTaxSourceRows reads resMap.sylb from jsBureauAnswer. Only for
 * environmental item codes does it write an array of rows into jsEnvSources, using the
 * code-to-caption pairs of kEnvSourceMap. CompareEnvRow then checks a grid row against those rows.
 */
#include "core/bureau/env_rows.h"

#include <gtest/gtest.h>

#include "core/base/text_utils.h"
#include "core/bureau/menu_attr.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"

namespace mbtq::bureau {
namespace {

using base::Json;

class EnvRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Session().CreateSharedObjects();
    Session().Shared()->jsBureauAnswer = Json::parse(R"({"resultObj":{"resMap":{"sylb":[
      {"hgbhssybh":"S1","jd_2":"120.5","wd":"","syuuid":"U1","zspm_dm":"101","zspmmc":"二氧化硫"},
      {"hgbhssybh":"S2","jd_2":"30.25","syuuid":"U2"}]}}})");
  }
  // Reset drops the shared objects, so answers set here cannot leak into other tests.
  void TearDown() override { Session().Reset(); }
  Json& Sources() { return Session().Shared()->jsEnvSources; }
};

TEST_F(EnvRowsTest, TheMapHasThirtyThreePairsInTableOrder) {
  // The map is a ';'-separated list of code=caption pairs, and its order becomes the key order of
  // each built row.
  const auto pairs = base::SplitText(kEnvSourceMap, ";");
  ASSERT_EQ(pairs.size(), 33u);
  EXPECT_EQ(pairs.front(), "hgbhssybh=税源编号");
  EXPECT_EQ(pairs[16], "wrwdw_dm=污染物单位");
  EXPECT_EQ(pairs[17], "cwxs=产污系数");
  EXPECT_EQ(pairs.back(), "zhlyqkmc=固废综合利用情况_zh");
}

TEST_F(EnvRowsTest, EnvironmentalItemsGetRowsKeyedByCaption) {
  BuildEnvTaxSourceRows({"hbssycj", "hbsdqsjsb"});
  ASSERT_TRUE(Sources().is_array());
  ASSERT_EQ(Sources().size(), 2u);
  const Json& row = Sources()[0];
  // Row 0 carries all 33 captions even though its source has six keys. jd_2 120.5 becomes
  // 120°30′0″ because half a degree is 30 minutes, and the empty wd stays empty.
  EXPECT_EQ(row.size(), 33u);
  EXPECT_EQ(row.begin().key(), "税源编号");
  EXPECT_EQ(row["税源编号"], "S1");
  EXPECT_EQ(row["坐标经度"], "120°30′0″");
  EXPECT_EQ(row["坐标纬度"], "");
  EXPECT_EQ(row["污染物名称_zh"], "二氧化硫");
  EXPECT_EQ(Sources()[1]["坐标经度"], "30°15′0″");
}

TEST_F(EnvRowsTest, OtherItemsOrAnswersLeaveAnEmptyObject) {
  BuildEnvTaxSourceRows({"fcssycj", ""});
  // A non-environmental item, or an answer without resMap, leaves an empty object instead of an
  // empty array.
  EXPECT_TRUE(Sources().is_object());
  EXPECT_TRUE(Sources().empty());
  Session().Shared()->jsBureauAnswer = Json::parse(R"({"resultObj":{}})");
  BuildEnvTaxSourceRows({"hbssyxxcj", ""});
  EXPECT_TRUE(Sources().is_object());
}

TEST_F(EnvRowsTest, CompareEnvRowTable) {
  BuildEnvTaxSourceRows({"hbssycj", ""});
  struct Case {
    const char* row;
    int expected;
  };
  const Case cases[] = {
      {R"({"唯一编号":"u1","税源编号":"S1","坐标经度":"120°30′0″"})", 99},
      {R"({"唯一编号":"U1","税源编号":"S9"})", -1},
      {R"({"唯一编号":"U7","税源编号":"S1"})", 0},
      {"bad", 0},
  };
  for (const auto& c : cases) {
    std::string difference;
    EXPECT_EQ(CompareEnvRow(c.row, &difference), c.expected) << c.row;
    if (c.expected == -1) {
      const Json diff = Json::parse(difference);
      EXPECT_TRUE(diff.contains("税源编号"));
      EXPECT_FALSE(diff.contains("唯一编号"));
    }
  }
}

TEST_F(EnvRowsTest, CodeDisplayValueUsesNamesOnlyForEnvironmentalEntries) {
  const Json object = Json::parse(R"({"zspm_dm":"101","zspm_dm_zh":"二氧化硫","x":"","x_zh":"n"})");
  Session().SetMenuAttrs({.sbxmdm = "hbssycj"});
  // For an environmental item the name from the _zh key is shown, prefixed by the code and '|'
  // when the third argument is true. An empty code gives an empty result even though x_zh holds a
  // name.
  EXPECT_EQ(CodeDisplayValue(object, "zspm_dm", false), "二氧化硫");
  EXPECT_EQ(CodeDisplayValue(object, "zspm_dm", true), "101|二氧化硫");
  EXPECT_EQ(CodeDisplayValue(object, "x", true), "");
  Session().SetMenuAttrs({.sbxmdm = "fcssycj"});
  EXPECT_EQ(CodeDisplayValue(object, "zspm_dm", true), "101");
}

}  // namespace
}  // namespace mbtq::bureau
