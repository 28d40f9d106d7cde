/*
 * Checks how taxpayer places become table rows. A registration-type code is named through a fixed
 * table, and PlaceRows builds one row of kPlaceColumns texts per place, in list order.
 */
#include "core/pickers/place_rows.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

namespace mbtq::pickers {
namespace {

using base::Json;

TEST(RegistrationTypeTextTest, Table) {
  // An unknown code comes back as it is, and the empty code as empty.
  const std::pair<const char*, const char*> cases[] = {{"1110", "单位纳税人税务登记"},
                                                       {"1140", "外埠纳税人经营地报验登记"},
                                                       {"2200", "文化事业建设费缴费信息登记"},
                                                       {"9999", "9999"},
                                                       {"", ""}};
  for (const auto& [code, text] : cases) EXPECT_EQ(RegistrationTypeText(code), text) << code;
}

TEST(PlaceRowsTest, OneRowPerPlaceInListOrder) {
  const Json places = Json::parse(R"([
    {"NSRSBH":"A1","DJXH":"1001","NSRMC":"甲","SCJYDZ":"地址","KZZTDJLX_DM":"1140",
     "WCJYHDSSGLZMBH":"BY1","KQCCSZTDJBZ":"Y","SWJGMC":"西湖区"},
    {"NSRSBH":"A2","DJXH":"1002","KZZTDJLX_DM":"77","KQCCSZTDJBZ":"N"}])");
  // Column 4 shows the named registration type, or the raw code when it is unknown. Column 6 turns
  // the Y/N flag into 是/否. Column 9 holds the whole place record as JSON, and a missing member
  // gives an empty text.
  const auto rows = PlaceRows(places);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), kPlaceColumns.size());
  EXPECT_EQ(rows[0][1], "1001");
  EXPECT_EQ(rows[0][4], "外埠纳税人经营地报验登记");
  EXPECT_EQ(rows[0][6], "是");
  EXPECT_EQ(rows[0][7], rows[0][4]);
  EXPECT_EQ(Json::parse(rows[0][9]), places[0]);
  EXPECT_EQ(rows[1][4], "77");
  EXPECT_EQ(rows[1][6], "否");
  EXPECT_EQ(rows[1][2], "");
  // An object instead of an array gives no rows.
  EXPECT_TRUE(PlaceRows(Json::object()).empty());
}

}  // namespace
}  // namespace mbtq::pickers
