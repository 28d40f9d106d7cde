/*
 * Tests drive the source picker TfrmSyChoose through the fixture's Launch, which opens the picker
 * with a JSON filter, runs a callback against the open window, and returns the dialog result while
 * answers collect in host_.notices. SetUp stores a menu period and three sources in the session's
 * shared jsEnvSources, so every test starts from the same list. Single mode lists the sources
 * still valid in the filter's month and answers one row. Quick mode shows check boxes and answers
 * the checked rows in display order. A different item code lists nothing.
 */
#include "gui/pickers/sy_choose.h"
#include "core/base/json.h"
#include "core/bureau/shared_objects.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include "picker_fixture.h"

namespace mbtq::gui {
namespace {

using base::Json;

// Builds one source record with the keys the picker reads. The tax-source number is "SY-" plus the
// id, so s1 shows as "SY-s1". An empty name_zh leaves only the code W001 to display in column 4.
Json Source(const char* id, const char* to, const char* name_zh) {
  return {{"唯一编号", id},           {"税源编号", std::string("SY-") + id},
          {"有效期起", "2024-01-01"}, {"有效期止", to},
          {"污染物类别", "W"},        {"排放量计算方法", "1"},
          {"污染物名称", "W001"},     {"污染物名称_zh", name_zh},
          {"排放口编号", "DW001"},    {"排放口名称", "一号排放口"}};
}

class SyChooseTest : public test::PickerFixture {
 protected:
  void SetUp() override {
    PickerFixture::SetUp();
    // Item code, form code and the two period dates, in that order; the month-based listing in the
    // first test depends on this period.
    bureau::Session().SetMenuAttrs({"hbssycj", "hbsdqsjsb", "2024-10-01", "2024-12-31"});
    // A reference into the shared session state: assigning through it replaces the list the picker
    // reads when it launches.
    Json& sources = bureau::Session().Shared()->jsEnvSources;
    // s2 ends on 2024-11-30, so a December listing drops it. s3 has no Chinese pollutant name.
    sources = Json::array({Source("s1", "2024-12-31", "化学需氧量"),
                           Source("s2", "2024-11-30", "氨氮"), Source("s3", "2025-12-31", "")});
  }
  // Every filter carries the item and form codes from SetUp. update() merges the extra keys and
  // overwrites any duplicate, which OtherItemsListNothing relies on when it changes sbxmdm.
  static Json Filter(Json extra) {
    Json filter = {{"sbxmdm", "hbssycj"}, {"sbbddm", "hbsdqsjsb"}};
    filter.update(extra);
    return filter;
  }
  // An empty cell has no item, so this returns an empty string instead of dereferencing null.
  static QString Cell(TfrmSyChoose* picker, int row, int column) {
    const QTableWidgetItem* item = picker->ListView1->item(row, column);
    return item ? item->text() : QString();
  }
};

TEST_F(SyChooseTest, SingleModeListsTheMonthsSourcesAndAnswersTheSelectedOne) {
  // syxx carries the previously chosen id, written "S3" here. The picker still preselects the s3
  // row, as the currentRow check of 1 shows.
  const Json filter = Filter({{"mon", "12"}, {"syxx", {{"唯一编号", "S3"}}}});
  const int result = Launch("TfrmSyChoose", filter.dump(), [&](QWidget* window) {
    auto* picker = static_cast<TfrmSyChoose*>(window);
    EXPECT_EQ(picker->size(), QSize(1124, 534));
    EXPECT_FALSE(picker->bt_all->isVisible());
    EXPECT_FALSE(picker->bt_pre->isVisible());
    ASSERT_EQ(picker->ListView1->rowCount(), 2);  // s2 ends in November
    EXPECT_EQ(Cell(picker, 0, 1), "SY-s1");
    EXPECT_EQ(Cell(picker, 0, 4), QString::fromUtf8("化学需氧量"));
    EXPECT_EQ(Cell(picker, 1, 4), "W001");  // no Chinese text: the code
    // Single mode gives rows no check box.
    EXPECT_FALSE(picker->ListView1->item(0, 0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(picker->ListView1->currentRow(), 1);
    EXPECT_EQ(picker->ListView1->horizontalHeaderItem(1)->text(),
              QString::fromUtf8("排放口税源编号"));
    test::SaveShot(picker, "picker_sychoose_single");
    // Return accepts the current row. The answer is a kDetailRows notice whose text is that row's
    // whole record, equal to Source("s3", ...).
    QTest::keyClick(picker->ListView1, Qt::Key_Return);
  });
  EXPECT_EQ(result, kMrOk);
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].first, base::NoticeCode::kDetailRows);
  EXPECT_EQ(Json::parse(host_.notices[0].second), Source("s3", "2025-12-31", ""));
}

TEST_F(SyChooseTest, SingleModeWithoutAMonthListsNothing) {
  // "0" and "13" fall outside 1 to 12 and "x" is not a number. Each run lists nothing, refuses the
  // save with a message, and is then cancelled with Escape, so three runs leave three identical
  // messages.
  for (const char* mon : {"0", "13", "x"}) {
    const int result = Launch("TfrmSyChoose", Filter({{"mon", mon}}).dump(), [&](QWidget* window) {
      auto* picker = static_cast<TfrmSyChoose*>(window);
      EXPECT_EQ(picker->ListView1->rowCount(), 0) << mon;
      // With no row selected, saving shows "请选择税源信息！" and leaves the window open.
      picker->bt_saveClick();
      EXPECT_TRUE(picker->isVisible());
      QTest::keyClick(picker->ListView1, Qt::Key_Escape);
    });
    EXPECT_EQ(result, kMrCancel);
  }
  EXPECT_EQ(Messages(), std::vector<std::string>(3, "请选择税源信息！"));
  EXPECT_TRUE(host_.notices.empty());
}

TEST_F(SyChooseTest, QuickModeChecksAllFirstAndAnswersTheCheckedInListOrder) {
  // quick is "True" here and "true" in OtherItemsListNothing. prefile names a workbook that does
  // not exist, so bt_pre can only report that nothing was saved.
  const Json filter = Filter({{"quick", "True"}, {"prefile", (dir_ / "none.xlsx").string()}});
  const int result = Launch("TfrmSyChoose", filter.dump(), [&](QWidget* window) {
    auto* picker = static_cast<TfrmSyChoose*>(window);
    EXPECT_TRUE(picker->bt_all->isVisible());
    EXPECT_TRUE(picker->bt_pre->isVisible());
    ASSERT_EQ(picker->ListView1->rowCount(), 3);
    EXPECT_TRUE(picker->ListView1->item(0, 0)->flags() & Qt::ItemIsUserCheckable);
    // Checks() reads each row's check state in display order.
    EXPECT_EQ(picker->Checks(), (std::vector<bool>{false, false, false}));
    // bt_all toggles: the first press checks every row, and the second press further down clears
    // them all again.
    picker->bt_allClick();
    EXPECT_EQ(picker->Checks(), (std::vector<bool>{true, true, true}));
    test::SaveShot(picker, "picker_sychoose_quick");
    picker->bt_preClick();  // no saved workbook: the checks stay
    EXPECT_EQ(picker->Checks(), (std::vector<bool>{true, true, true}));
    picker->bt_allClick();
    EXPECT_EQ(picker->Checks(), (std::vector<bool>{false, false, false}));
    // With nothing checked, saving is refused. This produces the second expected message and keeps
    // the window open.
    picker->bt_saveClick();
    EXPECT_TRUE(picker->isVisible());
    picker->ListView1->item(0, 0)->setCheckState(Qt::Checked);
    picker->ListView1->item(2, 0)->setCheckState(Qt::Checked);
    // Sorted by 排放口税源编号 twice: descending; the checks travel with their rows.
    emit picker->ListView1->horizontalHeader()->sectionClicked(1);
    emit picker->ListView1->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(Cell(picker, 0, 1), "SY-s3");
    EXPECT_EQ(picker->Checks(), (std::vector<bool>{true, false, true}));
    // The answer lists the checked rows in their current, sorted order: s3 and then s1.
    picker->bt_saveClick();
  });
  EXPECT_EQ(result, kMrOk);
  // Messages appear in the order they were shown: first the one from bt_pre, then the one from the
  // refused save.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"该电脑未保存过数据！", "请选择税源信息！"}));
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].first, base::NoticeCode::kSourceRecords);
  const Json answer = Json::parse(host_.notices[0].second);
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[0]["唯一编号"], "s3");
  EXPECT_EQ(answer[1]["唯一编号"], "s1");
}

TEST_F(SyChooseTest, OtherItemsListNothing) {
  Json filter = Filter({{"quick", "true"}});
  // With the item code replaced, no rows are listed, even in quick mode.
  filter["sbxmdm"] = "cztdsyssycj";
  Launch("TfrmSyChoose", filter.dump(), [&](QWidget* window) {
    auto* picker = static_cast<TfrmSyChoose*>(window);
    EXPECT_EQ(picker->ListView1->rowCount(), 0);
    // reject() closes without an answer, so no notice is sent.
    picker->reject();
  });
  EXPECT_TRUE(host_.notices.empty());
}

}  // namespace
}  // namespace mbtq::gui
