/*
 * Covers the steps of choosing an enterprise and logging it in. CheckLoginInput and TaxpayerIdOf
 * read the combo text, and DropDownSizeOf sizes its list. LoadLoginChoices orders the enterprises
 * from dj_qyxx. VerifyLogin logs in through the fixture's simulated bureau, while the fake UI
 * records message boxes and wait texts.
 */
#include "core/bureau/login_check.h"

#include <gtest/gtest.h>

#include "bureau_fixture.h"

namespace mbtq::bureau {
namespace {

using test::kQinghe;

TEST(LoginCheckInputTest, MissingEnterpriseOrPasswordIsSaid) {
  struct Case {
    const char* combo;
    const char* password;
    LoginInput result;
    const char* message;
  };
  // The enterprise is checked before the password, so a blank combo with an empty password reports
  // only the missing enterprise. Whitespace alone counts as blank.
  const Case cases[] = {
      {"", "x", LoginInput::kNoEnterprise, "请输入企业信息！"},
      {"   ", "", LoginInput::kNoEnterprise, "请输入企业信息！"},
      {"9133 name", "", LoginInput::kNoPassword, "请输入企业申报密码！"},
      {"9133", "p", LoginInput::kOk, nullptr},
  };
  for (const Case& c : cases) {
    // A fresh FakeUi per case means each case sees only its own message boxes.
    test::FakeUi ui;
    EXPECT_EQ(CheckLoginInput(c.combo, c.password, nullptr), c.result);
    if (c.message) {
      ASSERT_EQ(ui.messages().size(), 1u);
      EXPECT_EQ(ui.messages()[0].box.text, c.message);
      EXPECT_EQ(ui.messages()[0].box.caption, "系统提示");
    } else {
      EXPECT_TRUE(ui.messages().empty());
    }
  }
}

TEST(LoginCheckInputTest, TheTaxpayerIdIsTheTextBeforeTheFirstBlank) {
  struct Case {
    const char* combo;
    const char* id;
  };
  const Case cases[] = {{"91330106MA27XK3L5D 杭州青禾科技有限公司", "91330106MA27XK3L5D"},
                        {"  91330106MA27XK3L5D  ", "91330106MA27XK3L5D"},
                        {"abc def ghi", "abc"},
                        {"single", "single"}};
  // Leading blanks are skipped before the text up to the first blank is taken.
  for (const Case& c : cases) EXPECT_EQ(TaxpayerIdOf(c.combo), c.id);
}

TEST(LoginCheckInputTest, TheDropDownIsAsWideAsItsLongestItem) {
  const std::vector<std::string> items = {"91330106MA27XK3L5D 杭州青禾科技有限公司", "短"};
  // 18 + 1 + 20 ANSI bytes + 2 for the extra character = 41 bytes of 8 px, + 5.
  struct Case {
    int visible;
    int box;
    int room;
    DropDownSize size;
  };
  const Case cases[] = {
      {10, 200, 1000, {333, false}}, {1, 200, 1000, {353, false}},  // it scrolls: 20 more
      {1, 200, 300, {300, true}},  // stops short of the screen edge
      {1, 320, 250, {320, true}},  // never narrower than the box
      {10, 400, 1000, {400, false}},
  };
  for (const Case& c : cases) {
    DropDownSize size = DropDownSizeOf(items, 16, c.box, c.visible, c.room);
    EXPECT_EQ(size.width, c.size.width) << c.visible << " " << c.box << " " << c.room;
    EXPECT_EQ(size.horizontal_scroll, c.size.horizontal_scroll);
  }
}

class LoginChoicesTest : public test::DbFixture {};

// The donow row comes first even though its lastlogin is the oldest. The rest follow newest
// lastlogin first, so C (2025) comes before A (2024). Each text is shxydm, a blank and nsrmc.
TEST_F(LoginChoicesTest, TheCurrentEnterpriseComesFirstThenTheMostRecent) {
  Exec(
      "insert into dj_qyxx (qyid,shxydm,nsrmc,donow,lastlogin) values "
      "(1,'A','甲',null,'2024-01-01'),(2,'B','乙',1,'2023-01-01'),(3,'C','丙',null,'2025-01-01')");
  std::vector<LoginChoice> choices;
  std::string error;
  ASSERT_TRUE(LoadLoginChoices(&choices, &error)) << error;
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].text, "B 乙");
  EXPECT_EQ(choices[0].qyid, "2");
  EXPECT_EQ(choices[1].text, "C 丙");
  EXPECT_EQ(choices[2].text, "A 甲");
}

TEST_F(LoginChoicesTest, AMissingTableIsReportedWithTheHotline) {
  // With the table gone, loading fails with a non-empty error, and the display text starts with
  // the hotline line.
  Exec("drop table dj_qyxx");
  std::vector<LoginChoice> choices;
  std::string error;
  EXPECT_FALSE(LoadLoginChoices(&choices, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(LoginChoicesErrorText(error).starts_with(
      "无法获取到企业信息，请联系客服热线4000-000000！\r\n"));
}

class VerifyLoginTest : public test::BureauFixture {};

TEST_F(VerifyLoginTest, ChoosingAnEnterpriseAlwaysLogsInAfresh) {
  std::string qyid;
  ASSERT_TRUE(VerifyLogin(std::string(kQinghe.id) + " 杭州青禾科技有限公司", kQinghe.password,
                          nullptr, &qyid))
      << testing::PrintToString(Messages());
  EXPECT_EQ(qyid, "1");
  EXPECT_EQ(Session().LoginId(), kQinghe.id);
  // A successful login empties the pending credentials and leaves a cookie that is valid for the
  // bureau's addresses.
  EXPECT_TRUE(Session().PendingLogin().shxydm.empty());
  EXPECT_TRUE(Session().Cookies().Valid(BureauBaseUrl() + "/x", 30));
  ASSERT_TRUE(VerifyLogin(kQinghe.id, kQinghe.password, nullptr, &qyid));
  EXPECT_EQ(Logins(), 2u);  // the cookie was fresh, the login is forced
  EXPECT_EQ(ui_.wait_texts().front(), "正在验证企业信息...");
  // The wait text is shown during the check and hidden once it ends.
  EXPECT_FALSE(ui_.wait_visible());
}

TEST_F(VerifyLoginTest, AFailedLoginClearsThePendingCredentials) {
  std::string qyid;
  // A wrong password fails with the bureau's text as the only message. It also clears qyid, the
  // pending password and the login id.
  EXPECT_FALSE(VerifyLogin(kQinghe.id, "bad", nullptr, &qyid));
  EXPECT_TRUE(qyid.empty());
  EXPECT_TRUE(Session().PendingLogin().sbmm.empty());
  EXPECT_TRUE(Session().LoginId().empty());
  EXPECT_EQ(Messages(), std::vector<std::string>{"用户名或密码错误，请重新输入！"});
}

}  // namespace
}  // namespace mbtq::bureau
