/*
 * Tests BuildStampItems, which reads the shared tax types and returns the ZSPM_DM of each row it
 * keeps, in input order. It also fills jsStampItems with sfzxx, holding the kept rows, and with
 * zspmxx and zspmxx_nb maps from each ZSPM_DM to its ZSZM_DM values. The fixture loads seven rows
 * that each differ from A in one field, so every filter condition can be seen on its own.
 */
#include "core/bureau/stamp_items.h"

#include <gtest/gtest.h>

#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"

namespace mbtq::bureau {
namespace {

using base::Json;

class StampItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Session().CreateSharedObjects();
    Session().Shared()->jsTaxTypes = Json::parse(R"([
      {"ZSPM_DM":"A","ZSXM_DM":"10111","ZSDLFS_DM":"0","NSQX_DM":"08","RDYXQQ":"2022-07-01","ZSZM_DM":"a1"},
      {"ZSPM_DM":"B","ZSXM_DM":"10111","ZSDLFS_DM":"0","NSQX_DM":"10","RDYXQQ":"2023-01-01 00:00:00","ZSZM_DM":""},
      {"ZSPM_DM":"C","ZSXM_DM":"10111","ZSDLFS_DM":"0","NSQX_DM":"08","RDYXQQ":"2022-06-30","ZSZM_DM":"c1"},
      {"ZSPM_DM":"D","ZSXM_DM":"10111","ZSDLFS_DM":"0","NSQX_DM":"06","RDYXQQ":"2024-01-01"},
      {"ZSPM_DM":"E","ZSXM_DM":"10101","ZSDLFS_DM":"0","NSQX_DM":"08","RDYXQQ":"2024-01-01"},
      {"ZSPM_DM":"F","ZSXM_DM":"10111","ZSDLFS_DM":"1","NSQX_DM":"08","RDYXQQ":"2024-01-01"},
      {"ZSPM_DM":"A","ZSXM_DM":"10111","ZSDLFS_DM":"0","NSQX_DM":"08","RDYXQQ":"2024-01-01","ZSZM_DM":"a2"}
    ])");
  }
  void TearDown() override { Session().Reset(); }
  Json& Items() { return *Session().Shared()->jsStampItems; }
};

TEST_F(StampItemsTest, TheStampFormKeepsRecognitionsFromTheLawDate) {
  // For yhslfsycj, C, D, E and F are dropped; each differs from A only in RDYXQQ, NSQX_DM, ZSXM_DM
  // or ZSDLFS_DM. B goes under zspmxx_nb, and its empty ZSZM_DM gives an empty list.
  EXPECT_EQ(BuildStampItems("yhslfsycj"), (std::vector<std::string>{"A", "B", "A"}));
  EXPECT_EQ(Items()["sfzxx"].size(), 3u);
  // The two A rows merge under one key that holds both ZSZM_DM values in row order.
  EXPECT_EQ(Items()["zspmxx"], Json::parse(R"({"A":["a1","a2"]})"));
  EXPECT_EQ(Items()["zspmxx_nb"], Json::parse(R"({"B":[]})"));
}

TEST_F(StampItemsTest, OtherItemsKeepEveryType) {
  EXPECT_EQ(BuildStampItems("yhsTz"),
            (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "A"}));
  EXPECT_EQ(Items()["sfzxx"].size(), 7u);
  EXPECT_EQ(Items()["zspmxx"]["C"], Json::parse(R"(["c1"])"));
  EXPECT_EQ(Items()["zspmxx"]["D"], Json::array());
}

TEST_F(StampItemsTest, NoTypesGiveAnEmptyListWithoutMembers) {
  Session().Shared()->jsTaxTypes = Json::array();
  EXPECT_TRUE(BuildStampItems("yhslfsycj").empty());
  // With no types, both maps are left out rather than written empty.
  EXPECT_FALSE(Items().contains("zspmxx"));
  EXPECT_FALSE(Items().contains("zspmxx_nb"));
}

}  // namespace
}  // namespace mbtq::bureau
