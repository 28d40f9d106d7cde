/*
 * Tests VerifyEnterprise and the related taxpayer calls against the simulated bureau in
 * BureauFixture. A profile fetched for an id and password is stored in dj_qyxx, a new enterprise
 * is also recorded in qyHistory, and the session gets the qyid and login id. The fixture adds a
 * touched table plus one update trigger per column, so each test can see which columns an update
 * wrote. Faults set through sim_ and triggers that raise aborts drive the error paths. There,
 * tests check the one message shown, that nothing was stored, and that no transaction is left
 * open.
 */
#include "core/bureau/taxpayer.h"

#include <gtest/gtest.h>

#include "bureau_fixture.h"
#include "core/base/base64.h"
#include "core/bureau/endpoints.h"
#include "core/bureau/password_store.h"

namespace mbtq::bureau {
namespace {

using Json = nlohmann::ordered_json;
using test::kQinghe;
using test::kYuanfan;

// This is the prefix of the message shown when a database step fails during verification, and the
// database error text follows it.
constexpr char kVerifyFailed[] = "验证企业信息出错，请联系客服热线4000-000000！\r\n";

class TaxpayerTest : public test::BureauFixture {
 protected:
  void SetUp() override {
    BureauFixture::SetUp();
    // After a fatal failure in the base SetUp there is no database to add tables to.
    if (HasFatalFailure()) return;
    // Records which columns an update names.
    Exec("create table touched (col text)");
    for (const char* col : {"nsrsbh", "nsrmc", "shxydm", "djxh", "sbmm", "zzslx", "sdslx", "swjgdm",
                            "jydz", "ssdqdm"}) {
      Exec(std::string("create trigger t_") + col + " after update of " + col +
           " on dj_qyxx begin insert into touched values ('" + col + "'); end");
    }
  }
  bool Verify(const test::DemoEnterprise& e, const char* id = nullptr) {
    TRNsrxx r;
    r.nsrsbh = id ? id : e.id;
    r.sbmm = e.password;
    // Sets the force-login flag before each call and clears the pending login afterwards, so calls
    // do not affect one another. The record is kept so tests can read the qyid it received.
    Session().SetForceLogin(true);
    bool ok = VerifyEnterprise(r);
    Session().ClearPendingLogin();
    verified_ = r;
    return ok;
  }
  std::vector<std::string> Touched() {
    std::vector<std::string> cols;
    // Sorting by name keeps the result independent of the order triggers fire in. A column written
    // twice would appear twice.
    for (const auto& row : Rows("select col from touched order by col")) cols.push_back(row[0]);
    return cols;
  }
  // Every path, whether it succeeds or fails, must end any transaction it opened.
  void ExpectNoTransaction() { EXPECT_FALSE(db::MainConnection()->InTransaction()); }

  TRNsrxx verified_;
};

TEST_F(TaxpayerTest, ANewEnterpriseGetsTheNextIdOfTheHistory) {
  // The new qyid is one past the highest in qyHistory, 7 + 1 = 8, even though no dj_qyxx row uses
  // 7.
  Exec("insert into qyHistory (qyid,nsrsbh) values (7,'removed')");
  ASSERT_TRUE(Verify(kQinghe)) << testing::PrintToString(Messages());
  EXPECT_EQ(verified_.qyid, "8");
  auto rows = Rows("select qyid,nsrsbh,nsrmc,shxydm,djxh,swjgdm,jydz,ssdqdm,sbmm from dj_qyxx");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "8");
  EXPECT_EQ(rows[0][1], kQinghe.id);
  EXPECT_EQ(rows[0][2], kQinghe.name);
  EXPECT_EQ(rows[0][3], kQinghe.id);
  EXPECT_EQ(rows[0][4], kQinghe.djxh);
  EXPECT_EQ(rows[0][5], "13301060000");
  EXPECT_EQ(rows[0][6], "浙江省杭州市西湖区文三路478号");
  EXPECT_EQ(rows[0][7], "330106");
  // The stored password is sealed, and the plain password appears neither in the column nor in the
  // log.
  EXPECT_TRUE(IsSealedPassword(rows[0][8]));
  EXPECT_EQ(rows[0][8].find(kQinghe.password), std::string::npos);
  EXPECT_EQ(Rows("select qyid,nsrsbh from qyHistory where qyid=8"),
            (db::TArr_vals{{"8", kQinghe.id}}));
  EXPECT_EQ(Session().Qyid(), "8");
  EXPECT_EQ(Session().LoginId(), kQinghe.id);
  ExpectNoTransaction();
  EXPECT_EQ(Log().find(kQinghe.password), std::string::npos);
}

TEST_F(TaxpayerTest, AKnownEnterpriseWhoseNameChangedRewritesOnlyTheNameAndThePassword) {
  Exec(
      "insert into dj_qyxx (qyid,nsrsbh,nsrmc,shxydm,djxh,sbmm,swjgdm,jydz,ssdqdm) values "
      "(3,?,'杭州青禾科技股份有限公司',?,?,'old',?,?,?)",
      {kQinghe.id, kQinghe.id, kQinghe.djxh, "13301060000", "浙江省杭州市西湖区文三路478号",
       "330106"});
  ASSERT_TRUE(Verify(kQinghe)) << testing::PrintToString(Messages());
  EXPECT_EQ(verified_.qyid, "3");
  // Only columns whose values differ are updated, except sbmm, which is written on every verify,
  // as the second call shows.
  EXPECT_EQ(Touched(), (std::vector<std::string>{"nsrmc", "sbmm"}));
  EXPECT_EQ(Rows("select nsrmc from dj_qyxx where qyid=3")[0][0], kQinghe.name);
  Exec("delete from touched");
  // Nothing changed at the bureau: the password is stored again all the same.
  ASSERT_TRUE(Verify(kQinghe));
  EXPECT_EQ(Touched(), (std::vector<std::string>{"sbmm"}));
  // A known enterprise adds no qyHistory row.
  EXPECT_TRUE(Rows("select * from qyHistory").empty());
  ExpectNoTransaction();
}

TEST_F(TaxpayerTest, AReRegisteredEnterpriseKeepsItsId) {
  Exec(
      "insert into dj_qyxx (qyid,nsrsbh,nsrmc,shxydm,djxh,sbmm) values "
      "(5,?,?,?,'10113301000000000001',?)",
      {kQinghe.id, kQinghe.name, kQinghe.id, base::EncodeBase64(kQinghe.password)});
  ASSERT_TRUE(Verify(kQinghe)) << testing::PrintToString(Messages());
  EXPECT_EQ(verified_.qyid, "5");
  auto rows = Rows("select qyid,djxh,sbmm from dj_qyxx");
  ASSERT_EQ(rows.size(), 1u);
  // The enterprise is matched by nsrsbh despite the different djxh, so qyid 5 stays and djxh is
  // replaced.
  EXPECT_EQ(rows[0][1], kQinghe.djxh);
  // The old Base64 form is rewritten sealed.
  EXPECT_TRUE(IsSealedPassword(rows[0][2]));
  Session().SetQyid("5");
  TRNsrxx loaded;
  std::string error;
  // LoadEnterprise turns the sealed value back into the plain password.
  ASSERT_TRUE(LoadEnterprise(&loaded, &error));
  EXPECT_EQ(loaded.sbmm, kQinghe.password);
  ExpectNoTransaction();
}

TEST_F(TaxpayerTest, TheTaxpayerIdStandsInForAMissingCreditCode) {
  // A SHXYDM of a single space counts as missing, so the stored shxydm falls back to the taxpayer
  // id.
  sim_->Fault(Json{
      {"path", endpoints::Profile()},
      {"kind", "patch"},
      {"ops", Json::array({Json{{"set", "resultObj.nsrInfo.nsrxx.SHXYDM"}, {"value", " "}}})}});
  ASSERT_TRUE(Verify(kQinghe));
  EXPECT_EQ(Rows("select shxydm from dj_qyxx")[0][0], kQinghe.id);
}

TEST_F(TaxpayerTest, ProfileFaultsShowTheirTextsAndStoreNothing) {
  // Builds a patch fault that sets one member of the profile response to the given value.
  auto set = [](const char* member, Json value) {
    return Json{{"kind", "patch"}, {"ops", Json::array({Json{{"set", member}, {"value", value}}})}};
  };
  struct Case {
    Json fault;
    std::string text;
  };
  // The cases are an HTTP error status, a non-JSON body, a cut-off JSON body, a failing resultCode
  // whose resultMsg is shown unchanged, and a missing name, djxh or resultObj.
  const Case cases[] = {
      {Json{{"kind", "status"}, {"status", 500}},
       "检验密码出错！\r\n电子税务局服务异常\r\nHTTP/1.1 500 Internal Server Error"},
      {Json{{"kind", "body"}, {"body", "<html>维护中</html>"}, {"contentType", "text/html"}},
       "获取企业信息出错！\r\n服务器返回信息有误！"},
      {Json{{"kind", "body"}, {"body", "{\"resultCode\":"}},
       "获取企业信息出错！\r\n服务器返回信息有误！"},
      {Json{{"kind", "result"},
            {"resultCode", "100001"},
            {"resultMsg", "纳税人状态异常，请到办税服务厅处理！"}},
       "纳税人状态异常，请到办税服务厅处理！"},
      {set("resultObj.nsrInfo.nsrxx.NSRMC", ""), "获取企业信息出错，未获取到企业名称！"},
      {set("resultObj.nsrInfo.nsrxx.DJXH", ""), "检验密码出错，未获取到企业信息！"},
      {Json{{"kind", "patch"}, {"ops", Json::array({Json{{"remove", "resultObj"}}})}},
       "获取企业信息出错，未获取到企业名称！"},
  };
  for (const Case& c : cases) {
    Json fault = c.fault;
    fault["path"] = endpoints::Profile();
    sim_->Fault(fault);
    // Counting from the current total checks that each case adds exactly one message.
    const size_t shown = ui_.messages().size();
    EXPECT_FALSE(Verify(kQinghe)) << c.text;
    ASSERT_EQ(ui_.messages().size(), shown + 1) << c.text;
    EXPECT_EQ(ui_.messages().back().box.text, c.text);
    EXPECT_TRUE(Rows("select * from dj_qyxx").empty());
    ExpectNoTransaction();
  }
}

TEST_F(TaxpayerTest, AWrongPasswordShowsTheBureausText) {
  TRNsrxx r;
  r.nsrsbh = kQinghe.id;
  r.sbmm = "not-the-password";
  Session().SetForceLogin(true);
  EXPECT_FALSE(VerifyEnterprise(r));
  EXPECT_EQ(Messages(), std::vector<std::string>{"用户名或密码错误，请重新输入！"});
  // The rejected password must not reach the log either.
  EXPECT_EQ(Log().find("not-the-password"), std::string::npos);
}

TEST_F(TaxpayerTest, DatabaseFailuresRollBackAndShowTheHotline) {
  // Aborting every insert into dj_qyxx fails the new-enterprise path. The message carries the
  // database error, and the empty qyHistory shows nothing was kept.
  Exec(
      "create trigger no_insert before insert on dj_qyxx begin select raise(abort, 'disk full'); "
      "end");
  EXPECT_FALSE(Verify(kQinghe));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(Messages()[0].starts_with(kVerifyFailed)) << Messages()[0];
  EXPECT_NE(Messages()[0].find("disk full"), std::string::npos);
  EXPECT_TRUE(Rows("select * from qyHistory").empty());
  ExpectNoTransaction();
}

TEST_F(TaxpayerTest, AFailedHistoryLeavesNoHalfWrittenEnterprise) {
  Exec(
      "create trigger no_history before insert on qyHistory begin select raise(abort, 'locked'); "
      "end");
  EXPECT_FALSE(Verify(kQinghe));
  ASSERT_EQ(Messages().size(), 1u);
  // This message prefix differs from the one used when the dj_qyxx write fails, while dj_qyxx
  // still ends up empty.
  EXPECT_TRUE(Messages()[0].starts_with("插入企业信息异常！")) << Messages()[0];
  EXPECT_TRUE(Rows("select * from dj_qyxx").empty());
  ExpectNoTransaction();
}

TEST_F(TaxpayerTest, AFailedUpdateOfAKnownEnterpriseRollsBack) {
  Exec("insert into dj_qyxx (qyid,nsrsbh,nsrmc,shxydm,djxh,sbmm) values (3,?,'旧名',?,?,'old')",
       {kQinghe.id, kQinghe.id, kQinghe.djxh});
  Exec(
      "create trigger no_update before update on dj_qyxx begin select raise(abort, 'readonly'); "
      "end");
  EXPECT_FALSE(Verify(kQinghe));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(Messages()[0].starts_with(kVerifyFailed));
  // Name and password keep their old values after the aborted update.
  EXPECT_EQ(Rows("select nsrmc,sbmm from dj_qyxx"), (db::TArr_vals{{"旧名", "old"}}));
  ExpectNoTransaction();
}

TEST_F(TaxpayerTest, FetchTaxpayerFillsTheRecordFromTheProfile) {
  TRNsrxx r;
  r.nsrsbh = kYuanfan.id;
  r.sbmm = kYuanfan.password;
  Session().SetForceLogin(true);
  // FetchTaxpayer fills the record in place and reports failure through r.errInfo.
  ASSERT_TRUE(FetchTaxpayer(r)) << r.errInfo;
  EXPECT_EQ(r.nsrmc, kYuanfan.name);
  EXPECT_EQ(r.djxh, kYuanfan.djxh);
  EXPECT_EQ(r.swjgdm, "13301020000");
  EXPECT_EQ(r.xzqh, "330102");
  EXPECT_EQ(r.jdxz, "330102003");
  // The pending login holds the profile's shxydm until it is cleared. SwitchTaxSourcePlace clears
  // it, as the next test checks.
  EXPECT_EQ(Session().PendingLogin().shxydm, kYuanfan.id);
}

TEST_F(TaxpayerTest, SwitchingThePlaceMakesTheBranchCurrent) {
  ASSERT_TRUE(Verify(kYuanfan));
  // SelectEnterprise makes the verified enterprise current before the switch.
  ASSERT_TRUE(SelectEnterprise(verified_.qyid));
  std::string error;
  ASSERT_TRUE(SwitchTaxSourcePlace(test::kYuanfanBranchDjxh, &error)) << error;
  EXPECT_EQ(Session().Enterprise().djxh, test::kYuanfanBranchDjxh);
  EXPECT_EQ(Session().Enterprise().nsrmc, "杭州远帆贸易有限公司拱墅分公司");
  // Switching adds the branch as a second dj_qyxx row marked donow=1, and the session's qyid now
  // points to it.
  EXPECT_EQ(Rows("select count(*) from dj_qyxx")[0][0], "2");
  EXPECT_EQ(Rows("select qyid from dj_qyxx where donow=1")[0][0], Session().Qyid());
  EXPECT_TRUE(Session().PendingLogin().shxydm.empty());
  // The wait display showed its text during the switch and is hidden once the switch ends.
  EXPECT_EQ(ui_.wait_texts().front(), "正在切换税源地，请稍候...");
  EXPECT_FALSE(ui_.wait_visible());

  // An unknown djxh fails and leaves its message in error.
  EXPECT_FALSE(SwitchTaxSourcePlace("10113301000099999999", &error));
  EXPECT_EQ(error, "未查询到该登记序号的税源地信息！");
}

}  // namespace
}  // namespace mbtq::bureau
