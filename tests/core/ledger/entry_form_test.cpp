/*
 * Tests the entry form rules: CheckEntry's ordered checks with their messages and focus, the
 * amount key filter and strict ParseAmount, reset and field events. With LedgerFixture's database
 * it also tests sub-item choices, SaveEntry and CopyRowToEntry. GoodForm passes every check, so
 * each check case edits a fresh copy to break one rule.
 */
#include "core/ledger/entry_form.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/db/database.h"
#include "ledger_fixture.h"

namespace mbtq::ledger {
namespace {

using test::LedgerFixture;

// A complete document that passes every check.
EntryForm GoodForm() {
  // NewEntryForm sets the document date to its argument, and the settlement checks compare against
  // that date.
  EntryForm form = NewEntryForm("2023-03-01");
  form.Find("yspzmc")->value = "采购合同";
  form.Find("zspm_dm")->value = "101110103";
  form.Find("jsjehjs")->value = "1000.50";
  return form;
}

TEST(EntryFormTest, EightChecksInOrder) {
  using Edit = std::function<void(EntryForm&)>;
  auto set = [](const char* name, const char* value) {
    return [=](EntryForm& f) { f.Find(name)->value = value; };
  };
  // The comma operator runs a before b.
  auto both = [](Edit a, Edit b) { return [=](EntryForm& f) { a(f), b(f); }; };
  auto tick = [](EntryForm& f) { f.Find("sjjsrq")->checked = true; };
  struct Case {
    const char* what;
    Edit edit;
    const char* message;
  };
  // The first failing check wins, so each case breaks one rule on an otherwise good form. Item
  // 101110200 needs a sub-item, and a counterparty name alone is incomplete. Settled amounts
  // compare as numbers, so 1000.5 equals 1000.50 while 1000 does not. The taxable amount must
  // parse strictly, so a thousands separator fails.
  const Case cases[] = {
      {"name blank", set("yspzmc", "  "), "请输入“应税凭证名称” ！"},
      {"item empty", set("zspm_dm", ""), "请输入“税目” ！"},
      {"amount empty", set("jsjehjs", ""), "请输入“计税金额” ！"},
      {"transfer without 子目", set("zspm_dm", "101110200"), "请选择“子目” ！"},
      {"settled without amount", tick, "请输入 “实际结算金额” ！"},
      {"counterparty incomplete", set("dfslrmc", "乙方"), "书立人信息必须同时填写或不填写！"},
      {"settlement amount without date", set("sjjsje", "1000.50"), "请选择 “结算日期” ！"},
      {"settled another day",
       both(tick, both(set("sjjsje", "1000.50"), set("sjjsrq", "2023-03-02"))),
       " “实际结算日期” 必须与“应纳税凭证书立日期”一致！"},
      {"settled another amount",
       both(tick, both(set("sjjsje", "1000.5"), set("sjjsrq", "2023-03-01"))), nullptr},
      {"settled amount differs",
       both(tick, both(set("sjjsje", "1000"), set("sjjsrq", "2023-03-01"))),
       " “实际结算金额” 必须与“计税金额”一致！"},
      {"relief amount alone", set("jmse", "5"), "请选择 “减免性质代码” ！"},
      {"relief code alone", set("ssjmxz_dm", "0009049901"), "请输入 “减免税额” ！"},
      {"pasted text", set("jsjehjs", "1,000.50"), "请输入正确的“计税金额”金额 ！"},
      {"complete", [](EntryForm&) {}, nullptr},
  };
  for (const Case& c : cases) {
    EntryForm form = GoodForm();
    c.edit(form);
    const auto check = CheckEntry(form);
    if (c.message == nullptr) {
      EXPECT_FALSE(check.has_value()) << c.what << ": " << check->message;
    } else {
      ASSERT_TRUE(check.has_value()) << c.what;
      EXPECT_EQ(check->message, c.message) << c.what;
    }
  }
}

TEST(EntryFormTest, UnreadableAmountsNeverMatch) {
  EntryForm form = GoodForm();
  form.Find("sjjsrq")->checked = true;
  form.Find("jsjehjs")->value = "abc";
  form.Find("sjjsje")->value = "abc";
  // The settlement check comes before the amount check and sees 0 against 1.
  EXPECT_EQ(CheckEntry(form)->message, " “实际结算金额” 必须与“计税金额”一致！");
  // With the settled amount at 1, the settlement check passes and leaves the strict amount check
  // to reject x.
  form.Find("jsjehjs")->value = "x";
  form.Find("sjjsje")->value = "1";  // unreadable taxable amount counts 1
  EXPECT_EQ(CheckEntry(form)->message, "请输入正确的“计税金额”金额 ！");
}

// A failed required check names the control to focus, here the empty name field.
TEST(EntryFormTest, RequiredCheckFocusesTheControl) {
  EntryForm form = GoodForm();
  form.Find("yspzmc")->value = "";
  EXPECT_EQ(CheckEntry(form)->focus, "yspzmc");
}

// Types `keys` into an edit with the caret at the end, as the key filter lets them through.
std::string Typed(const std::string& keys, int* beeps) {
  // Each key is tested against the text so far with the caret at the end. Only accepted keys are
  // appended, and beeps are counted apart from keys that are silently dropped.
  std::string text;
  for (char key : keys) {
    const KeyVerdict v = AmountKeyAllowed(text, static_cast<int>(text.size()), key);
    if (v == KeyVerdict::kBeep) ++*beeps;
    if (v == KeyVerdict::kAccept) text += key;
  }
  return text;
}

// A third decimal is dropped silently, while a second point and a minus beep. Letters and spaces
// are dropped silently. beeps accumulates across calls.
TEST(EntryFormTest, NumericKeyFilter) {
  int beeps = 0;
  EXPECT_EQ(Typed("12.345", &beeps), "12.34");
  EXPECT_EQ(beeps, 0);
  EXPECT_EQ(Typed("1.2.3", &beeps), "1.23");
  EXPECT_EQ(beeps, 1);  // the second point
  EXPECT_EQ(Typed("-5", &beeps), "5");
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(Typed("1a b", &beeps), "1");
  EXPECT_EQ(beeps, 2);  // other keys go silently
  // A point that would leave more than 2 decimals behind it.
  EXPECT_EQ(AmountKeyAllowed("12345", 1, U'.'), KeyVerdict::kBeep);
  EXPECT_EQ(AmountKeyAllowed("12345", 3, U'.'), KeyVerdict::kAccept);
  // Two decimals: digits before the point still go in, after it not; backspace always.
  EXPECT_EQ(AmountKeyAllowed("12.34", 1, U'9'), KeyVerdict::kAccept);
  EXPECT_EQ(AmountKeyAllowed("12.34", 3, U'9'), KeyVerdict::kDrop);
  // Code 8 is accepted even where a digit would be dropped, and codes 22 and 3 are accepted too.
  EXPECT_EQ(AmountKeyAllowed("12.34", 5, 8), KeyVerdict::kAccept);
  EXPECT_EQ(AmountKeyAllowed("12", 2, 22), KeyVerdict::kAccept);
  EXPECT_EQ(AmountKeyAllowed("12", 2, 3), KeyVerdict::kAccept);
}

// A leading minus is allowed. Spaces, separators, exponents, letters, a second point and a lone
// sign or point all fail.
TEST(EntryFormTest, ParseAmountIsStrict) {
  double v = 0;
  EXPECT_TRUE(ParseAmount("1234.5", &v));
  EXPECT_EQ(v, 1234.5);
  EXPECT_TRUE(ParseAmount("-3", &v));
  for (const char* bad : {"", "1,234", "1.2.3", "12a", " 1", ".", "1e3", "-"})
    EXPECT_FALSE(ParseAmount(bad, &v)) << bad;
}

// Reset clears visible values, sets both dates to the given day and unticks settlement. sl_1 keeps
// its value.
TEST(EntryFormTest, ResetEmptiesVisibleControlsOnly) {
  EntryForm form = GoodForm();
  form.Find("sjjsrq")->checked = true;
  form.Find("sjjsrq")->value = "2023-01-01";
  form.Find("sl_1")->value = "0.0003";
  ResetEntryForm(&form, "2024-05-06");
  EXPECT_EQ(form.Value("yspzmc"), "");
  EXPECT_EQ(form.Value("zspm_dm"), "");
  EXPECT_EQ(form.Value("ynspzsllsrq"), "2024-05-06");
  EXPECT_EQ(form.Value("sjjsrq"), "2024-05-06");
  EXPECT_FALSE(form.Find("sjjsrq")->checked);
  EXPECT_EQ(form.Value("sl_1"), "0.0003");
}

// CopyAmountToCounterparty fills the counterparty amount only while it is empty. Ticked settlement
// takes the document date and the taxable amount. Unticking clears the amount but leaves the date.
TEST(EntryFormTest, FieldEvents) {
  EntryForm form = GoodForm();
  CopyAmountToCounterparty(&form);
  EXPECT_EQ(form.Value("dfslrsjje"), "1000.50");
  form.Find("jsjehjs")->value = "7";
  CopyAmountToCounterparty(&form);  // a counterparty amount is kept
  EXPECT_EQ(form.Value("dfslrsjje"), "1000.50");
  form.Find("sjjsrq")->value = "2024-01-01";
  form.Find("sjjsrq")->checked = true;
  SettlementClicked(&form);
  EXPECT_EQ(form.Value("sjjsrq"), "2023-03-01");
  EXPECT_EQ(form.Value("sjjsje"), "7");
  form.Find("sjjsrq")->checked = false;
  SettlementClicked(&form);
  EXPECT_EQ(form.Value("sjjsje"), "");
  EXPECT_EQ(form.Value("sjjsrq"), "2023-03-01");
}

// A transfer item offers an empty choice followed by its four sub-items, while other items offer
// only the empty choice.
TEST_F(LedgerFixture, SubItemChoicesStartEmpty) {
  const auto choices = SubItemChoices(State(), "101110200");
  ASSERT_EQ(choices.size(), 5u);
  EXPECT_EQ(choices[0].code, "");
  EXPECT_EQ(choices[1].code, "101110201");
  EXPECT_EQ(SubItemChoices(State(), "101110103").size(), 1u);
}

// SaveEntry creates a 32-character upper-case hex uuid, trims ynspzbh and writes 1 to czlx. The
// settlement date stays empty because settlement is unticked.
TEST_F(LedgerFixture, SaveEntryWritesVisibleValuesOnly) {
  EntryForm form = GoodForm();
  form.Find("ynspzbh")->value = " HT-01 ";
  form.Find("sl_1")->value = "0.0003";
  form.Find("ynse")->value = "0.30";
  form.Find("sjjsrq")->value = "2023-03-09";  // unticked: left out
  ASSERT_TRUE(SaveEntry(form, kDjxh, kShxydm, "2023-03-01 10:11:12", db::qryMain()));
  const auto rows = Rows(
      "select uuid,nsrdzdah,nsrsbh,tbrq,czlx,ynspzbh,yspzmc,zspm_dm,ynspzsllsrq,jsjehjs,sjjsrq,"
      "typeof(jsjehjs) from SB_CXS_YHSLFSYXX");
  ASSERT_EQ(rows.size(), 1u);
  const auto& r = rows[0];
  EXPECT_EQ(r[0].size(), 32u);
  EXPECT_EQ(r[0].find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(r[1], kDjxh);
  EXPECT_EQ(r[2], kShxydm);
  EXPECT_EQ(r[3], "2023-03-01 10:11:12");
  EXPECT_EQ(r[4], "1");
  EXPECT_EQ(r[5], "HT-01");
  EXPECT_EQ(r[6], "采购合同");
  EXPECT_EQ(r[7], "101110103");
  EXPECT_EQ(r[8], "2023-03-01");
  EXPECT_EQ(r[9], "1000.5");
  EXPECT_EQ(r[10], "");
  // typeof shows the amount was bound as a real, which is why 1000.50 reads back as 1000.5.
  EXPECT_EQ(r[11], "real");
  // sl_1 and ynse have no columns: a stored hidden edit would have failed the insert.
  EXPECT_TRUE(Messages().empty());
}

// The trigger aborts every insert. The one message starts with the save error text and carries the
// engine's text.
TEST_F(LedgerFixture, SaveEntryReportsTheDatabaseError) {
  Exec(
      "CREATE TRIGGER no_rows BEFORE INSERT ON SB_CXS_YHSLFSYXX BEGIN SELECT "
      "RAISE(ABORT, 'locked'); END");
  EXPECT_FALSE(SaveEntry(GoodForm(), kDjxh, kShxydm, "2023-03-01 10:11:12", db::qryMain()));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("数据保存出错！", 0), 0u);
  EXPECT_NE(Messages()[0].find("locked"), std::string::npos);
}

// The row's uuid and sbrq are not carried into the form, so the save makes a fresh uuid and leaves
// sbrq empty. An unknown relief code selects nothing, and settlement is unticked.
TEST_F(LedgerFixture, CopyRowRefillsSubItemsAndCarriesNoIdentity) {
  book_.table.Append();
  book_.table.SetText("uuid", "ABC");
  book_.table.SetText("yspzmc", "转让协议");
  book_.table.SetText("zspm_dm", "101110200");
  book_.table.SetText("zszm_dm", "101110203");
  book_.table.SetText("ynspzsllsrq", "2023-02-03");
  book_.table.SetText("jsjehjs", "500");
  book_.table.SetText("ssjmxz_dm", "not-a-relief");
  book_.table.SetText("sbrq", "2023-04-01 08:00:00");
  ASSERT_TRUE(book_.table.Post());
  EntryForm form = NewEntryForm("2024-01-01");
  form.Find("sjjsrq")->checked = true;
  CopyRowToEntry(book_.table, State(), &form);
  EXPECT_EQ(form.Value("yspzmc"), "转让协议");
  EXPECT_EQ(form.Value("zspm_dm"), "101110200");
  EXPECT_EQ(form.Value("zszm_dm"), "101110203");
  EXPECT_EQ(form.Value("ynspzsllsrq"), "2023-02-03");
  EXPECT_EQ(form.Value("jsjehjs"), "500");
  EXPECT_EQ(form.Value("ssjmxz_dm"), "");  // no such item: nothing selected
  EXPECT_FALSE(form.Find("sjjsrq")->checked);
  EXPECT_EQ(form.Find("uuid"), nullptr);
  ASSERT_TRUE(SaveEntry(form, kDjxh, kShxydm, "2024-01-01 00:00:00", db::qryMain()));
  const auto rows = Rows("select uuid,sbrq from SB_CXS_YHSLFSYXX");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0][0], "ABC");
  EXPECT_EQ(rows[0][1], "");
}

}  // namespace
}  // namespace mbtq::ledger
