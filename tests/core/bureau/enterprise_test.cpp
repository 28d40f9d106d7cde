/*
 * Runs the enterprise helpers against the fixture's database, using its table dj_qyxx and the id
 * history qyHistory. SelectEnterprise moves the donow mark to one numeric id, stamps that row's
 * lastlogin and loads the row into Session, reading sbmm from either the sealed or the older
 * Base64 form. LoadEnterprise reads the row for the session's qyid, NextEnterpriseId looks at both
 * tables, and AddEnterpriseHistory records each id once.
 */
#include "core/bureau/enterprise.h"

#include <gtest/gtest.h>

#include "bureau_fixture.h"
#include "core/base/base64.h"
#include "core/bureau/password_store.h"

namespace mbtq::bureau {
namespace {

class EnterpriseTest : public test::DbFixture {
 protected:
  // The texts derived from qyid (N2, 企业2, S2, D2) let a loaded record be traced to its row, and
  // the other columns get fixed values. A null lastlogin is bound when none is given.
  void AddRow(int qyid, const std::string& sbmm, const char* lastlogin = nullptr) {
    Exec(
        "insert into dj_qyxx (qyid,nsrsbh,nsrmc,shxydm,djxh,sbmm,kjzd,yjddm,zzslx,sdslx,swjgdm,"
        "jydz,ssdqdm,lastlogin) values "
        "(?,?,?,?,?,?,'k','y','z','s','13301060000','地址','330106',?)",
        {int64_t{qyid}, "N" + std::to_string(qyid), "企业" + std::to_string(qyid),
         "S" + std::to_string(qyid), "D" + std::to_string(qyid), sbmm,
         lastlogin ? base::SqlParam(std::string(lastlogin)) : base::SqlParam()});
  }
};

TEST_F(EnterpriseTest, SelectEnterpriseMarksOnlyTheChosenOneAndLoadsIt) {
  std::string sealed, error;
  // The password mixes a quote, a blank and a non-ASCII character, so sealing and later reading
  // must keep all of them.
  ASSERT_TRUE(SealPassword("pa'ss 中", &sealed, &error)) << error;
  AddRow(1, sealed, "2020-01-01 10:00:00");
  AddRow(2, base::EncodeBase64("旧密码"));
  // Row 1 starts out marked, so the expected null donow for it (shown as '-') proves that
  // selecting 2 clears the other mark.
  Exec("update dj_qyxx set donow=1 where qyid=1");
  ASSERT_TRUE(SelectEnterprise("2"));
  EXPECT_EQ(Rows("select qyid,ifnull(donow,'-') from dj_qyxx order by qyid"),
            (db::TArr_vals{{"1", "-"}, {"2", "1"}}));
  EXPECT_EQ(Rows("select lastlogin from dj_qyxx where qyid=1")[0][0], "2020-01-01 10:00:00");
  // Row 2 had a null lastlogin, so a non-empty value shows the chosen row was stamped, while row 1
  // kept its old time.
  EXPECT_FALSE(Rows("select lastlogin from dj_qyxx where qyid=2")[0][0].empty());
  EXPECT_EQ(Session().Qyid(), "2");
  const TRNsrxx& r = Session().Enterprise();
  EXPECT_EQ(r.qyid, "2");
  EXPECT_EQ(r.nsrsbh, "N2");
  EXPECT_EQ(r.nsrmc, "企业2");
  EXPECT_EQ(r.shxydm, "S2");
  EXPECT_EQ(r.djxh, "D2");
  EXPECT_EQ(r.kjzd, "k");
  EXPECT_EQ(r.scjydz, "地址");
  EXPECT_EQ(r.xzqh, "330106");
  EXPECT_EQ(r.sbmm, "旧密码");  // the old Base64 form is still read
  ASSERT_TRUE(SelectEnterprise("1"));
  EXPECT_EQ(Session().Enterprise().sbmm, "pa'ss 中");
  EXPECT_FALSE(db::MainConnection()->InTransaction());
}

TEST_F(EnterpriseTest, SelectEnterpriseRefusesIdsThatAreNotNumbers) {
  AddRow(1, "");
  // Text ids, zero and negative numbers are all refused. The table still holds its one row, so the
  // statements embedded in the ids did not take effect.
  for (const char* id : {"", "1 or 1=1", "0", "-1", "1;drop table dj_qyxx"}) {
    EXPECT_FALSE(SelectEnterprise(id)) << id;
  }
  EXPECT_EQ(Rows("select count(*) from dj_qyxx")[0][0], "1");
}

TEST_F(EnterpriseTest, LoadEnterpriseWithoutARowGivesAnEmptyRecord) {
  // No row has qyid 42, yet the load succeeds and clears the stale name instead of leaving it in
  // place.
  Session().SetQyid("42");
  TRNsrxx r;
  r.nsrmc = "stale";
  std::string error;
  EXPECT_TRUE(LoadEnterprise(&r, &error));
  EXPECT_TRUE(r.nsrmc.empty());
}

TEST_F(EnterpriseTest, AStoredTextThatIsNoBase64StaysAsItIs) {
  AddRow(1, "not base64!");
  Session().SetQyid("1");
  TRNsrxx r;
  std::string error;
  ASSERT_TRUE(LoadEnterprise(&r, &error));
  EXPECT_EQ(r.sbmm, "not base64!");
}

// The next id is one past the largest id found in either table. Empty tables give 1, history 9
// beside row 4 gives 10, and then row 12 gives 13.
TEST_F(EnterpriseTest, NextEnterpriseIdNeverReusesAnId) {
  std::string id, error;
  ASSERT_TRUE(NextEnterpriseId(&id, &error)) << error;
  EXPECT_EQ(id, "1");
  Exec("insert into qyHistory (qyid,nsrsbh) values (9,'x')");
  AddRow(4, "");
  ASSERT_TRUE(NextEnterpriseId(&id, &error));
  EXPECT_EQ(id, "10");  // 9 was given out once, even though its row is gone
  AddRow(12, "");       // a row without history still counts
  ASSERT_TRUE(NextEnterpriseId(&id, &error));
  EXPECT_EQ(id, "13");
}

TEST_F(EnterpriseTest, AddEnterpriseHistoryRecordsTheCreditCode) {
  TRNsrxx r;
  r.qyid = "6";
  r.shxydm = "91330106MA27XK3L5D";
  // The credit code shxydm is stored in the history's nsrsbh column.
  EXPECT_TRUE(AddEnterpriseHistory(r));
  EXPECT_EQ(Rows("select qyid,nsrsbh from qyHistory"),
            (db::TArr_vals{{"6", "91330106MA27XK3L5D"}}));
  EXPECT_FALSE(AddEnterpriseHistory(r));  // the id is taken
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(Messages()[0].starts_with("插入企业信息异常！"));
  // An empty qyid fails too, but adds no message, so the count stays at one.
  r.qyid.clear();
  EXPECT_FALSE(AddEnterpriseHistory(r));
  EXPECT_EQ(Messages().size(), 1u);
}

}  // namespace
}  // namespace mbtq::bureau
