// Every place of the demo enterprises (data/demo/enterprises.json) finds its authority,
// division and street, and the lists, chain walks and rate lookups the windows run for it
// return what the clerk needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/bureau/org_chain.h"
#include "core/bureau/unit_tax.h"
#include "core/workbook/address/code_queries.h"
#include "core/workbook/address/option_lists.h"
#include "shipped_db.h"

namespace mbtq::test {
namespace {

// The unit-tax lookup's walk: the authority and its superiors, nearest first, whatever their
// flags.
std::vector<std::string> RateWalk(const std::string& swjg_dm) {
  return Texts(QueryTemplate(bureau::OrgChainSql(false, "<%Swjg%>"), {{"Swjg", Quote(swjg_dm)}}),
               "SWJG_DM");
}

struct Rate {
  std::string authority;  // where it was found, "" when none
  std::string value;
};

// The unit tax of a sub-item (no detail): the first authority of the walk with a row in the
// unit-tax list gives SL, or ZSL when SL is empty.
Rate LookupRate(const std::vector<std::string>& walk, const std::string& zspm) {
  db::ResultSet list = QueryTemplate(
      workbook::kUnitTaxSql, {{"FilterSjq", YearStartText()}, {"FilterSjz", YearEndText()}});
  std::vector<std::string> codes = Texts(list, "ZSPM_DM");
  std::vector<std::string> authorities = Texts(list, "SWJG_DM");
  std::vector<std::string> sl = Texts(list, "SL");
  std::vector<std::string> zsl = Texts(list, "ZSL");
  for (const std::string& authority : walk) {
    for (size_t i = 0; i < codes.size(); ++i) {
      if (codes[i] == zspm && authorities[i] == authority) {
        return {authority, sl[i].empty() ? zsl[i] : sl[i]};
      }
    }
  }
  return {};
}

// The same with a sub-item detail, by the lookup's own rate template.
Rate LookupDetailRate(const std::vector<std::string>& walk, const std::string& zspm,
                      const std::string& zszm) {
  db::ResultSet list = QueryTemplate(
      bureau::kRateTemplate, {{"FilterSjq", YearStartText()}, {"FilterSjz", YearEndText()}});
  std::vector<std::string> codes = Texts(list, "ZSPM_DM");
  std::vector<std::string> details = Texts(list, "ZSZM_DM");
  std::vector<std::string> authorities = Texts(list, "SWJG_DM");
  std::vector<std::string> sl = Texts(list, "SL");
  for (const std::string& authority : walk) {
    for (size_t i = 0; i < codes.size(); ++i) {
      if (codes[i] == zspm && details[i] == zszm && authorities[i] == authority && !sl[i].empty()) {
        return {authority, sl[i]};
      }
    }
  }
  return {};
}

// The sub-item details an enterprise sees: those of its authority chain.
std::vector<std::string> Details(const std::vector<std::string>& chain, const std::string& zspm) {
  return Texts(QueryDb(workbook::SubItemDetailListSql(zspm, chain)), "ZSZM_DM");
}

class DemoEnterpriseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(ShippedDb(), nullptr);
    places_ = DemoPlaces();
    ASSERT_FALSE(places_.empty());
  }

  std::vector<DemoPlace> places_;
};

TEST_F(DemoEnterpriseTest, AuthorityDivisionAndStreetExist) {
  for (const DemoPlace& place : places_) {
    SCOPED_TRACE(place.nsrmc + " " + place.djxh);
    EXPECT_EQ(Scalar("SELECT XYBZ || YXBZ FROM DM_GY_SWJG WHERE SWJG_DM = ?", {place.swjgdm}),
              "YY");
    EXPECT_EQ(Scalar("SELECT XYBZ || YXBZ FROM DM_GY_XZQH WHERE XZQHSZ_DM = ?"
                     " AND XZQHSZ_DM LIKE '33%'",
                     {place.xzqh}),
              "YY");
    EXPECT_EQ(Scalar("SELECT XZQHSZ_DM FROM DM_GY_JDXZ WHERE JDXZ_DM = ? AND XYBZ = 'Y'"
                     " AND YXBZ = 'Y' AND JDXZ_DM LIKE '33%'",
                     {place.jdxz}),
              place.xzqh);
  }
}

// The chain the menu builds reaches the province and the national root without a cycle, and
// the rate lookup walks the same authorities.
TEST_F(DemoEnterpriseTest, AuthorityChainWalksToTheRoot) {
  for (const DemoPlace& place : places_) {
    SCOPED_TRACE(place.swjgdm);
    std::vector<std::string> chain = AuthorityChain(place.swjgdm);
    ASSERT_GE(chain.size(), 4u);
    EXPECT_EQ(chain.front(), place.swjgdm);
    EXPECT_EQ(chain[chain.size() - 2], "13300000000");
    EXPECT_EQ(chain.back(), "00000000000");
    EXPECT_EQ(std::set<std::string>(chain.begin(), chain.end()).size(), chain.size());
    EXPECT_EQ(RateWalk(place.swjgdm), chain);
  }
}

TEST_F(DemoEnterpriseTest, StampSubItemDetailsOfTheProvinceAreSeenFromTheDistrict) {
  for (const DemoPlace& place : places_) {
    SCOPED_TRACE(place.swjgdm);
    std::vector<std::string> chain = AuthorityChain(place.swjgdm);
    EXPECT_EQ(Details(chain, "101110200"),
              (std::vector<std::string>{"101110201", "101110202", "101110203", "101110204"}));
    // The pH bands of the environmental basic-information sheet.
    EXPECT_EQ(Details(chain, "101212301").size(), 6u);
    // 金华's own detail is seen only below 金华.
    bool in_jinhua = std::find(chain.begin(), chain.end(), "13307000000") != chain.end();
    EXPECT_EQ(Contains(Details(chain, "101213007"), "10121300701"), in_jinhua);
  }
}

TEST_F(DemoEnterpriseTest, UnitTaxesAreFoundAlongTheChain) {
  const struct {
    const char* zspm;
    const char* zszm;
    const char* authority;
    const char* value;
  } kRates[] = {
      // Vehicle and vessel unit taxes of the province (latest revision), stamp-duty rates of
      // the national root (in ZSL), the rate of a stamp sub-item detail of the province.
      {"101140103", "", "13300000000", "360"},
      {"101140212", "", "13300000000", "540"},
      {"101140612", "", "13300000000", "4"},
      {"101140633", "", "13300000000", "1300"},
      {"101110103", "", "00000000000", "0.0003"},
      {"101110501", "", "00000000000", "0.00025"},
      {"101110200", "101110201", "13300000000", "0.0005"},
      {"101110200", "101110204", "13300000000", "0.0003"},
  };
  for (const DemoPlace& place : places_) {
    std::vector<std::string> walk = RateWalk(place.swjgdm);
    for (const auto& r : kRates) {
      SCOPED_TRACE(place.swjgdm + " " + r.zspm + " " + r.zszm);
      Rate rate = std::string(r.zszm).empty() ? LookupRate(walk, r.zspm)
                                              : LookupDetailRate(walk, r.zspm, r.zszm);
      EXPECT_EQ(rate.authority, r.authority) << "未获取到对应税额！";
      EXPECT_EQ(rate.value, r.value);
    }
  }
}

TEST_F(DemoEnterpriseTest, LocalVehicleReliefsOfTheChain) {
  for (const DemoPlace& place : places_) {
    SCOPED_TRACE(place.swjgdm);
    db::ResultSet reliefs =
        QueryTemplate(workbook::LocalVehicleReliefsSql(), {{"FilterSwjg", place.swjgdm}});
    std::vector<std::string> codes = Texts(reliefs, "jmxzdm");
    EXPECT_TRUE(Contains(codes, "0012011708"));
    EXPECT_TRUE(Contains(codes, "0012011709"));
    EXPECT_EQ(Contains(codes, "0012011707"), place.swjgdm.rfind("13307", 0) == 0);
    for (const std::string& name : Texts(reliefs, "jmxzmc")) EXPECT_FALSE(name.empty());
  }
}

// The land grade list for the place's division and street, and the grade rule's lookup of
// each grade offered: one row, with a unit tax.
TEST_F(DemoEnterpriseTest, LandGradesAndUnitTaxes) {
  db::ResultSet all = QueryDb(workbook::kLandUnitTaxSql);
  std::vector<std::string> regions = Texts(all, "XZQHSZ_DM");
  std::vector<std::string> grades = Texts(all, "TDDJ_DM");
  std::vector<std::string> amounts = Texts(all, "DWSE");
  for (const DemoPlace& place : places_) {
    SCOPED_TRACE(place.xzqh + "/" + place.jdxz);
    db::ResultSet offered =
        QueryDb(workbook::LandGradeListSql(place.xzqh, place.jdxz, YearStartText()));
    std::vector<std::string> codes = Texts(offered, "TDDJ_DM");
    EXPECT_GE(codes.size(), 4u);
    for (const std::string& grade : codes) {
      int found = 0;
      for (size_t i = 0; i < regions.size(); ++i) {
        if (regions[i] == place.xzqh && grades[i] == grade) {
          ++found;
          EXPECT_NE(amounts[i], "") << grade;
        }
      }
      EXPECT_EQ(found, 1) << "TDDJ 多条 or none for grade " << grade;
    }
  }
}

// Grades of a single street: an outer street adds its own grade to the division's, an inner
// one sees only the division's; before the rates began there is none.
TEST(LandGradeListTest, StreetRowsAndValidity) {
  const struct {
    const char* region;
    const char* street;
    const char* yxqq;
    std::vector<std::string> grades;
  } kCases[] = {
      {"330106", "330106001", "2024-01-01", {"01", "02", "03", "04"}},
      {"330106", "330106007", "2024-01-01", {"01", "02", "03", "04", "05"}},
      {"330106", "330106010", "2024-06-30", {"01", "02", "03", "04", "06"}},
      {"330782", "330782101", "2024-01-01", {"01", "02", "03", "04", "05"}},
      {"330782", "330782001", "2019-12-31", {}},
      {"330104", "330104001", "2020-01-01", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.region) + "/" + c.street + " " + c.yxqq);
    db::ResultSet offered = QueryDb(workbook::LandGradeListSql(c.region, c.street, c.yxqq));
    std::vector<std::string> grades = Texts(offered, "TDDJ_DM");
    std::sort(grades.begin(), grades.end());
    EXPECT_EQ(grades, c.grades);
  }
}

}  // namespace
}  // namespace mbtq::test
