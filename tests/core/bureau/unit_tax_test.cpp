/*
 * Checks the unit-tax lookup, and the chain of authorities it walks, against a fixture database
 * seeded with authorities and dated rates. LookupUnitTax fills the record's dwse and info and
 * returns whether a rate was found. With no rates dataset it takes the first rate on the chain
 * from the record's own authority upward. Given a rates dataset, it reads that dataset's rows
 * instead. OrgChainOf gives the chain nearest first.
 */
#include "core/bureau/unit_tax.h"

#include <gtest/gtest.h>

#include <ctime>

#include "bureau_fixture.h"
#include "core/bureau/org_chain.h"

namespace mbtq::bureau {
namespace {

// Gives the four-digit local year; tm_year counts from 1900, so a tm_year of 124 gives "2024". The
// rate windows are built from it so that the expectations hold in any year.
std::string Year() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::to_string(local.tm_year + 1900);
}

class UnitTaxTest : public test::DbFixture {
 protected:
  void SetUp() override {
    DbFixture::SetUp();
    // Seeding stops when the base fixture has already failed fatally.
    if (HasFatalFailure()) return;
    // Province P over city C over district D; X is another province.
    for (const auto& [code, parent, valid] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"P", "", "Y"}, {"C", "P", "Y"}, {"D", "C", "Y"}, {"X", "", "Y"}, {"O", "C", "N"}}) {
      // Top-level authorities get a NULL parent, not empty text, and O is the only authority
      // marked N.
      Exec("INSERT INTO DM_GY_SWJG (SWJG_DM, SWJGMC, SJSWJG_DM, JGJC_DM, XYBZ) VALUES (?,?,?,?,?)",
           {code, "机关" + code, parent.empty() ? base::SqlParam() : base::SqlParam(parent), "1",
            valid});
    }
    const std::string y = Year();
    // Code 1011 has rates on both C and P, 1012 only on P within this year, and 1013 only on D but
    // dated 1999.
    Exec(
        "INSERT INTO CS_GY_GLB_ZSZM (ZSPM_DM, ZSZM_DM, SWJG_DM, SL, YXQQ, YXQZ) VALUES "
        "('101','1011','C',3.1234567,?,?), ('101','1011','P',9,?,?), "
        "('101','1012','P',5.5,?,?), ('101','1013','D',7,'1999-01-01','1999-12-31')",
        {y + "-01-01", y + "-12-31", y + "-01-01", y + "-12-31", y + "-03-01", y + "-06-30"});
  }
};

TEST_F(UnitTaxTest, TheNearestAuthorityWithARateWins) {
  struct Case {
    const char* swjg;
    const char* zspm;
    const char* zszm;
    bool found;
    const char* dwse;
    const char* info;
  };
  // D has no 1011 rate, so C's rate wins over P's 9 because C is nearer; 3.1234567 is expected
  // back rounded to six decimals.
  const Case cases[] = {
      {"D", "101", "1011", true, "3.123457", ""},  // set on the city, the district has none
      {"P", "101", "1011", true, "9", ""},
      {"D", "101", "1012", true, "5.5", ""},                  // found on the province
      {"D", "101", "1013", false, "", "未获取到对应税额！"},  // outside the current year
      {"X", "101", "1011", false, "", "未获取到对应税额！"},
      {"D", "999", "1011", false, "", "未获取到对应税额！"},
  };
  for (const auto& c : cases) {
    Trd_ccsDwseCl record;
    record.swjg_dm = c.swjg;
    record.zspmdm = c.zspm;
    record.zszmdm = c.zszm;
    // Both outputs start as "stale", so each case shows they are overwritten: dwse is cleared on a
    // miss and info is cleared on a hit.
    record.info = "stale";
    record.dwse = "stale";
    EXPECT_EQ(LookupUnitTax(nullptr, nullptr, &record), c.found) << c.swjg << c.zszm;
    EXPECT_EQ(record.dwse, c.dwse) << c.swjg << c.zszm;
    EXPECT_EQ(record.info, c.info) << c.swjg << c.zszm;
  }
}

TEST_F(UnitTaxTest, WithoutADetailTheCallersRatesAreRead) {
  Exec("CREATE TABLE T_RATES (ZSPM_DM TEXT, SWJG_DM TEXT, SL NUMERIC, ZSL TEXT)");
  // Row 201 has no SL, and row 202 has SL 1.25 with ZSL 'x'. So SL is expected to be used when
  // set, and the ZSL text otherwise. Both rows sit on D's chain; 203 has no row.
  Exec("INSERT INTO T_RATES VALUES ('201','P',NULL,'0.3'), ('202','C',1.25,'x')");
  db::Dataset rates("S", db::MainConnection());
  ASSERT_TRUE(db::ReopenQuery(&rates, "SELECT * FROM T_RATES"));
  struct Case {
    const char* zspm;
    bool found;
    const char* dwse;
  };
  const Case cases[] = {{"201", true, "0.3"}, {"202", true, "1.25"}, {"203", false, ""}};
  for (const auto& c : cases) {
    Trd_ccsDwseCl record;
    record.swjg_dm = "D";
    record.zspmdm = c.zspm;
    EXPECT_EQ(LookupUnitTax(nullptr, &rates, &record), c.found) << c.zspm;
    EXPECT_EQ(record.dwse, c.dwse) << c.zspm;
  }
}

TEST_F(UnitTaxTest, OrgChainOfListsValidAuthoritiesNearestFirst) {
  using Codes = std::vector<std::string>;
  // D climbs to C and then to P. O is not in use and, like the unknown code with a quote, comes
  // back alone.
  EXPECT_EQ(OrgChainOf(db::qryCodeA(), "D"), (Codes{"D", "C", "P"}));
  EXPECT_EQ(OrgChainOf(db::qryCodeA(), "O"), Codes{"O"});  // not in use: the plain code
  EXPECT_EQ(OrgChainOf(db::qryCodeA(), "Z'"), Codes{"Z'"});
}

}  // namespace
}  // namespace mbtq::bureau
