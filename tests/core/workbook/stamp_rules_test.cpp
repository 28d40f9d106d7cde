/*
 * Drives the stamp-duty template's cell rules through RulesFixture. Enter types as the clerk
 * would, noting the previous text first; Set writes without running any rule. Cases cover the
 * period type filling the period and emptying the item cells, and the document count locking the
 * counterparty cells. Further cases cover the item and sub-item rate giving the tax, and an amount
 * change that recomputes the tax and posts a job to remove settlement details. Others cover the 序号
 * duplicate and deletion guards with renames, a pasted row, and the real detail calls moving
 * detail rows and cache keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/base/decimal_text.h"
#include "core/base/json.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/workbook/address/cell_values.h"
#include "rules_fixture.h"

namespace mbtq::workbook {
namespace {

class StampRulesTest : public test::RulesFixture {
 protected:
  void SetUp() override {
    RulesFixture::SetUp();
    // OpenWithRules fails through ASSERT, which only leaves the helper, so SetUp checks for a
    // fatal failure itself before using book_.
    if (HasFatalFailure()) return;
    OpenWithRules("yhslfsycj");
    if (HasFatalFailure()) return;
    // Subtracting one turns the template's data row into the 0-based row index the sheet calls
    // take.
    first_ = book_->DataFirstRow("印花税税源信息采集表", 8) - 1;
    // Recorders replace the detail calls, so tests see which settlement removals and renames were
    // asked for without touching the detail sheets; the last test rebuilds the rules to get the
    // real calls.
    rules_->DetailCalls().remove_settlement = [this](ReportBook&, int row, const std::string& no) {
      removed_.emplace_back(row, no);
    };
    rules_->DetailCalls().rename = [this](ReportBook&, const std::string& from,
                                          const std::string& to) {
      renamed_.emplace_back(from, to);
    };
  }
  std::string Get(int row, const char* title) {
    return Active().DisplayText(row, ColumnIndexOf(title));
  }
  void Set(int row, const char* title, const std::string& text) {
    Preset(row, ColumnIndexOf(title), text);
  }
  void Enter(int row, const char* title, const std::string& text) {
    Type(row, ColumnIndexOf(title), text);
  }
  // The detail cache is session-wide, so the rules and the test read and write the same JSON.
  static base::Json& Cache() { return bureau::Session().Shared()->jsDetailCache; }

  int first_ = 7;
  std::vector<std::pair<int, std::string>> removed_;
  std::vector<std::pair<std::string, std::string>> renamed_;
};

TEST_F(StampRulesTest, PeriodTypeSetsThePeriodAndEmptiesTheItem) {
  struct Case {
    const char* type;
    const char* signed_on;
    const char* from;
    const char* to;
    const char* signed_after;
  };
  // "01" rows take the signing date as both ends of the period; an empty signing date becomes
  // 2026-12-31 and fills all three cells. "00" rows get 2026-10-01..2026-12-31 and keep their
  // signing date. Every case empties the item, sub-item, rate and tax.
  const Case cases[] = {
      {"01|按次申报", "", "2026-12-31", "2026-12-31", "2026-12-31"},
      {"01|按次申报", "2026-11-05", "2026-11-05", "2026-11-05", "2026-11-05"},
      {"00|按期申报", "2026-11-05", "2026-10-01", "2026-12-31", "2026-11-05"},
  };
  int row = first_;
  for (const Case& c : cases) {
    for (const char* title : {"税目", "子目", "税率", "应纳税额"}) Set(row, title, "x");
    Set(row, "应纳税凭证书立日期", c.signed_on);
    Enter(row, "申报期限类型", c.type);
    EXPECT_EQ(Get(row, "税款所属期起"), c.from) << c.type << c.signed_on;
    EXPECT_EQ(Get(row, "税款所属期止"), c.to) << c.type << c.signed_on;
    EXPECT_EQ(Get(row, "应纳税凭证书立日期"), c.signed_after) << c.type << c.signed_on;
    for (const char* title : {"税目", "子目", "税率", "应纳税额"})
      EXPECT_EQ(Get(row, title), "") << title;
    ++row;
  }
  // The signing date of a per-occasion row is its period.
  Enter(first_ + 1, "应纳税凭证书立日期", "2026-10-20");
  EXPECT_EQ(Get(first_ + 1, "税款所属期起"), "2026-10-20");
  EXPECT_EQ(Get(first_ + 1, "税款所属期止"), "2026-10-20");
  Enter(first_ + 2, "应纳税凭证书立日期", "2026-10-20");
  EXPECT_EQ(Get(first_ + 2, "税款所属期起"), "2026-10-01");
}

TEST_F(StampRulesTest, DocumentCountLocksOrOpensTheCounterpartyCells) {
  const char* cells[] = {"对方书立人名称", "对方书立人纳税人识别号（统一社会信用代码）",
                         "对方书立人涉及金额"};
  for (const char* title : cells) Set(first_, title, "x");
  // A count of 3 locks, shades and empties the three cells, with the amount set to "0" rather than
  // blank. A count of 1 unlocks them and gives them a white fill.
  Enter(first_, "应税凭证数量", "3");
  for (const char* title : cells) {
    const int col = ColumnIndexOf(title);
    uint32_t fill = 0;
    EXPECT_TRUE(Active().IsLocked(first_, col)) << title;
    EXPECT_TRUE(Active().FillColor(first_, col, &fill)) << title;
    EXPECT_EQ(fill, 14277081u) << title;
  }
  EXPECT_EQ(Get(first_, cells[0]), "");
  EXPECT_EQ(Get(first_, cells[1]), "");
  EXPECT_EQ(Get(first_, cells[2]), "0");
  Enter(first_, "应税凭证数量", "1");
  for (const char* title : cells) {
    const int col = ColumnIndexOf(title);
    uint32_t fill = 0;
    EXPECT_FALSE(Active().IsLocked(first_, col)) << title;
    EXPECT_TRUE(Active().FillColor(first_, col, &fill)) << title;
    EXPECT_EQ(fill, 0xFFFFFFu) << title;
  }
}

TEST_F(StampRulesTest, ItemAndSubItemRatesGiveTheTax) {
  struct Case {
    const char* item;
    const char* sub_item;  // nullptr: the item is entered
    double rate;           // < 0: no rate
    const char* tax;
  };
  // 100000 at 0.00005 gives 5, and at 0.0005 gives 50. An unknown item or sub-item leaves rate and
  // tax empty, shows a message and selects a cell on that row.
  const Case cases[] = {
      {"101110101|借款合同", nullptr, 0.00005, "5"},
      {"101110200|买卖合同", "101110201|子目", 0.0005, "50"},
      {"999999999|无", nullptr, -1, ""},
      {"101110200|买卖合同", "999|无", -1, ""},
  };
  int row = first_;
  for (const Case& c : cases) {
    Set(row, "计税金额", "100000");
    Set(row, "子目", "kept");
    Set(row, "税率", "9");
    const size_t before = Messages().size();
    if (c.sub_item == nullptr) {
      // Typing the item empties the sub-item (preset to "kept") before the rate is looked up.
      Enter(row, "税目", c.item);
      EXPECT_EQ(Get(row, "子目"), "") << c.item;
    } else {
      Set(row, "税目", c.item);
      Enter(row, "子目", c.sub_item);
    }
    double rate = 0;
    if (c.rate >= 0) {
      EXPECT_TRUE(base::ParseNumber(Get(row, "税率"), &rate)) << Get(row, "税率");
      EXPECT_DOUBLE_EQ(rate, c.rate) << c.item;
      EXPECT_EQ(Messages().size(), before);
    } else {
      EXPECT_EQ(Get(row, "税率"), "") << c.item;
      EXPECT_EQ(LastMessage(), "未获取到对应税额！");
      EXPECT_EQ(host_.selected.back().first, row);
    }
    EXPECT_EQ(Get(row, "应纳税额"), c.tax) << c.item;
    ++row;
  }
  // No item: rate and tax go, no question asked.
  const size_t before = Messages().size();
  Set(row, "税率", "9");
  Set(row, "税目", "101110101|借款合同");
  Enter(row, "税目", "");
  EXPECT_EQ(Get(row, "税率"), "");
  EXPECT_EQ(Messages().size(), before);
}

TEST_F(StampRulesTest, AmountRecomputesTaxAndDropsSettlementsAfterTheChange) {
  Set(first_, "序号", "1");
  Set(first_, "税率", "0.0003");
  Set(first_, "实际结算日期", "2026-11-01");
  Set(first_, "实际结算金额", "100");
  // 12345.67 × 0.0003 = 3.703701, shown as "3.7". The settlement date and amount empty at once.
  // The removal of the settlement details is posted and runs only with RunPostedJobs.
  Enter(first_, "计税金额", "12345.67");
  EXPECT_EQ(Get(first_, "应纳税额"), "3.7");  // 3.703701
  EXPECT_EQ(Get(first_, "实际结算日期"), "");
  EXPECT_EQ(Get(first_, "实际结算金额"), "");
  EXPECT_TRUE(removed_.empty()) << "not before the change has been handled";
  ui_.RunPostedJobs();
  EXPECT_EQ(removed_, (std::vector<std::pair<int, std::string>>{{first_, "1"}}));
  // An amount that is not a number gives a tax of "0".
  Enter(first_, "计税金额", "abc");
  EXPECT_EQ(Get(first_, "应纳税额"), "0");

  // A job whose row carries another 序号 by then, or whose workbook was reset, does nothing.
  removed_.clear();
  Enter(first_, "计税金额", "10");
  Set(first_, "序号", "2");
  ui_.RunPostedJobs();
  EXPECT_TRUE(removed_.empty());
  Set(first_, "序号", "1");
  Enter(first_, "计税金额", "20");
  ASSERT_TRUE(book_->Reset());
  // Reset gives the book a new workbook, so the listener must follow it before further Sets.
  Listen();
  Set(first_, "序号", "1");
  ui_.RunPostedJobs();
  EXPECT_TRUE(removed_.empty());
  // Nor once the window is gone.
  Enter(first_, "计税金额", "30");
  Detach();
  rules_.reset();
  ui_.RunPostedJobs();
  EXPECT_TRUE(removed_.empty());
}

TEST_F(StampRulesTest, NumberDuplicatesAndForbiddenDeletionsPutThePreviousTextBack) {
  Set(first_, "序号", "1");
  Set(first_ + 1, "序号", "2");
  Set(first_ + 2, "序号", "3");
  // 序号 2 has settlement details and 序号 3 has counterparty details; these entries decide whether a
  // 序号 may be emptied.
  Cache() = base::Json{{"sjjsxx", {{"val2", "[]"}}}, {"slrxx", {{"val3", "[]"}}}};
  struct Case {
    int row;
    const char* text;
    const char* after;
    const char* message;
  };
  // Duplicates restore the text noted before typing: "2", then "3", then empty on the new row.
  // "A1" is accepted and renames 2 to A1. Emptying "A1" is allowed because the cache holds nothing
  // for it; emptying 3 is refused.
  const Case cases[] = {
      {first_ + 1, "1", "2", "关键信息重复，请重新输入！"},
      {first_ + 1, "A1", "A1", ""},
      {first_ + 2, "a1", "3", "关键信息重复，请重新输入！"},  // keys ignore case
      {first_ + 1, "", "", ""},                               // "A1" has no details
      {first_ + 2, "", "3", "已填写 “书立人信息”，不允许删除序号！"},
      {first_ + 3, "3", "", "关键信息重复，请重新输入！"},
  };
  for (const Case& c : cases) {
    const size_t before = Messages().size();
    Enter(c.row, "序号", c.text);
    EXPECT_EQ(Get(c.row, "序号"), c.after) << c.text;
    // A case with an empty message must add no box; any other case adds exactly one.
    EXPECT_EQ(Messages().size() - before, c.message[0] ? 1u : 0u) << c.text;
    if (c.message[0]) {
      EXPECT_EQ(LastMessage(), c.message) << c.text;
    }
  }
  // Set restores "2" without running rules. Emptying it is then refused because the settlement
  // cache holds val2.
  Set(first_ + 1, "序号", "2");
  Enter(first_ + 1, "序号", "");
  EXPECT_EQ(LastMessage(), "已填写 “实际结算信息”，不允许删除序号！");
  EXPECT_EQ(Get(first_ + 1, "序号"), "2");
  // A number put back stays a number.
  const sheet::Cell* cell = Active().Find(first_ + 1, ColumnIndexOf("序号"));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->type, sheet::CellType::kNumber);
  EXPECT_EQ(renamed_, (std::vector<std::pair<std::string, std::string>>{{"2", "A1"}}));
  // Renamed from the previous text, once per change.
  renamed_.clear();
  // 3 becomes 5 and is renamed. The row at first_ + 4 had no previous text, so typing 6 there
  // renames nothing.
  Enter(first_ + 2, "序号", "5");
  Enter(first_ + 4, "序号", "6");
  EXPECT_EQ(renamed_, (std::vector<std::pair<std::string, std::string>>{{"3", "5"}}));
}

TEST_F(StampRulesTest, APastedRowKeepsItsItemAndGetsItsRate) {
  // EndBatch reports the four writes as one changed rectangle. The period-type rule then keeps the
  // 税目 written in the same paste, and the rate and tax are filled (100000 × 0.00005 = 5).
  workbook_->BeginBatch();
  Active().SetText(first_, ColumnIndexOf("序号"), "1");
  Active().SetText(first_, ColumnIndexOf("申报期限类型"), "00|按期申报");
  Active().SetText(first_, ColumnIndexOf("税目"), "101110101|借款合同");
  Active().SetText(first_, ColumnIndexOf("计税金额"), "100000");
  workbook_->EndBatch();
  EXPECT_EQ(Get(first_, "税目"), "101110101|借款合同");
  EXPECT_EQ(Get(first_, "应纳税额"), "5");
  EXPECT_EQ(Get(first_, "税款所属期起"), "2026-10-01");
  // A typed period type still empties the item.
  Enter(first_, "申报期限类型", "01|按次申报");
  EXPECT_EQ(Get(first_, "税目"), "");
}

TEST_F(StampRulesTest, DetailRowsFollowTheAmountAndTheNumber) {
  // New rules replace the recorders; the fixture's listener reaches them through rules_. No run
  // observer is set on them.
  rules_ = std::make_unique<CellRules>(*book_, &host_, nullptr);  // the real detail calls
  sheet::Sheet* settlements = workbook_->FindSheet("实际结算信息");
  sheet::Sheet* counterparties = workbook_->FindSheet("对方书立人信息");
  ASSERT_NE(settlements, nullptr);
  ASSERT_NE(counterparties, nullptr);
  const auto put = [](sheet::Sheet* sheet, int row, const char* no, const char* text) {
    sheet->SetText(row, 0, no);
    sheet->SetText(row, 1, text);
  };
  // Settlement rows 1 and 2 belong to 序号 1 and row 3 to 序号 2; the single counterparty row belongs
  // to 序号 1.
  put(settlements, 1, "1", "2026-11-01");
  put(settlements, 2, "1", "2026-11-02");
  put(settlements, 3, "2", "2026-11-03");
  put(counterparties, 1, "1", "甲方");
  Cache() =
      base::Json{{"sjjsxx", {{"val1", "[1]"}, {"val2", "[2]"}}}, {"slrxx", {{"val1", "[3]"}}}};
  Set(first_, "序号", "1");
  Set(first_ + 1, "序号", "2");
  // Changing 序号 1's amount removes only its settlement rows: row 3 moves up to row 1, and sjjsxx
  // loses val1. The counterparty row and slrxx val1 stay, and detach and attach stay balanced.
  Enter(first_, "计税金额", "500");
  ui_.RunPostedJobs();
  EXPECT_EQ(settlements->DisplayText(1, 0), "2");
  EXPECT_EQ(settlements->DisplayText(2, 0), "");
  EXPECT_EQ(counterparties->DisplayText(1, 1), "甲方") << "counterparties stay";
  EXPECT_FALSE(Cache()["sjjsxx"].contains("val1"));
  EXPECT_TRUE(Cache()["sjjsxx"].contains("val2"));
  EXPECT_TRUE(Cache()["slrxx"].contains("val1"));
  EXPECT_EQ(host_.detached, 0);
  // A new 序号 carries its details along.
  Enter(first_, "序号", "5");
  EXPECT_EQ(counterparties->DisplayText(1, 0), "5");
  EXPECT_TRUE(Cache()["slrxx"].contains("val5"));
  EXPECT_FALSE(Cache()["slrxx"].contains("val1"));
}

}  // namespace
}  // namespace mbtq::workbook
