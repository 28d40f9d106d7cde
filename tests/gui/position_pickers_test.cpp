/*
 * Tests the two location pickers, which are launched modally through PickerFixture::Launch.
 * TfrmDlwz takes a "child" list of field codes, shows only the rows listed, drops code trees below
 * its boxes and answers with all three codes as JSON. TfrmDlzb splits a degree-minute-second value
 * into three boxes, filters typed keys and checks the range before it closes. A confirmed answer
 * reaches the host as one kPickerAnswer notice, and a cancel sends none.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidgetItemIterator>

#include "core/base/json.h"
#include "gui/pickers/code_tree_view.h"
#include "gui/pickers/dlwz.h"
#include "gui/pickers/dlzb.h"
#include "picker_fixture.h"

namespace mbtq::gui {
namespace {

using base::Json;

QTreeWidgetItem* ItemWithCode(QTreeWidget* tree, const char* code) {
  // QTreeWidgetItemIterator visits nested items as well as top-level ones. The first item whose
  // ItemCode matches is returned, and null if none does.
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if (ItemCode(*it) == QString::fromUtf8(code)) return *it;
  }
  return nullptr;
}

// Reads column 0 of the top-level items only.
QStringList Texts(QTreeWidget* tree) {
  QStringList texts;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(0);
  return texts;
}

class PositionPickerTest : public test::PickerFixture {};

// wz_jdxz is missing from the child list, so the street row is hidden, yet the answer still has
// the wz_jdxz key with an empty value. Enter in the address box confirms just as save does.
TEST_F(PositionPickerTest, WithoutAStreetRowTheAnswerStillHasTheStreet) {
  const Json config = {{"text", "生产经营地址"},
                       {"child", Json::array({{{"valdm", "wz_xzqh"}, {"text", "所在区划"}},
                                              {{"valdm", "wz_xxdz"}}})}};
  const int result = Launch("TfrmDlwz", config.dump(), [&](QWidget* window) {
    auto* picker = static_cast<TfrmDlwz*>(window);
    EXPECT_EQ(picker->windowTitle(), QString::fromUtf8("生产经营地址"));
    EXPECT_EQ(picker->lbl_xzqh->text(), QString::fromUtf8("所在区划"));
    EXPECT_TRUE(picker->edt_xzqh->isVisible());
    EXPECT_TRUE(picker->edt_xzqh->isEnabled());
    EXPECT_FALSE(picker->edt_jdxz->isVisible());
    EXPECT_FALSE(picker->lbl_jdxz->isVisible());
    EXPECT_TRUE(picker->edt_xxdz->isVisible());
    // Clicking the division box drops its tree below it.
    QTest::mouseClick(picker->edt_xzqh, Qt::LeftButton);
    QTreeWidget* tree = picker->Tree_xzqh;
    ASSERT_TRUE(tree->isVisible());
    // The dropped tree's top edge must sit exactly at the bottom edge of the division box, both
    // taken in picker coordinates.
    EXPECT_EQ(tree->geometry().top(),
              picker->edt_xzqh->mapTo(picker, QPoint(0, picker->edt_xzqh->height())).y());
    EXPECT_EQ(Texts(tree), QStringList{QString::fromUtf8("浙江省")});
    QTreeWidgetItem* district = ItemWithCode(tree, "330102");
    ASSERT_NE(district, nullptr);
    // The parent is expanded so the district is visible when it is made current and grabbed.
    district->parent()->setExpanded(true);
    tree->setCurrentItem(district);
    test::SaveShot(picker, "picker_dlwz_dropped");
    picker->ChooseNode(tree, district);
    EXPECT_FALSE(tree->isVisible());
    // The chosen node fills the box as its name, a space and its code.
    EXPECT_EQ(picker->edt_xzqh->text(), QString::fromUtf8("上城区 330102"));
    // The quotes in the address must come back intact once they have been escaped into the JSON
    // answer and parsed again.
    picker->edt_xxdz->setText(QString::fromUtf8("解放路\"8号\""));
    QTest::keyClick(picker->edt_xxdz, Qt::Key_Enter);
  });
  EXPECT_EQ(result, kMrOk);
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].first, base::NoticeCode::kPickerAnswer);
  const Json answer = Json::parse(host_.notices[0].second);
  EXPECT_EQ(answer, (Json{{"wz_xzqh", "330102"}, {"wz_jdxz", ""}, {"wz_xxdz", "解放路\"8号\""}}));
}

// A fixed wz_xzqh disables the division box, shows that code in it, and fills the street tree only
// with streets whose UserRole code starts with it. Each later showing must start empty again.
TEST_F(PositionPickerTest, AFixedDivisionListsOnlyItsStreets) {
  const Json config = {
      {"text", "排放口地址"},
      {"wz_xzqh", "330105"},
      {"child",
       Json::array({{{"valdm", "wz_xzqh"}}, {{"valdm", "wz_jdxz"}}, {{"valdm", "wz_xxdz"}}})}};
  const int result = Launch("TfrmDlwz", config.dump(), [&](QWidget* window) {
    auto* picker = static_cast<TfrmDlwz*>(window);
    EXPECT_TRUE(picker->edt_xzqh->isVisible());
    EXPECT_FALSE(picker->edt_xzqh->isEnabled());
    EXPECT_EQ(picker->edt_xzqh->text(), "330105");
    QTreeWidget* streets = picker->Tree_jdxz;
    const QStringList names = Texts(streets);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.front(), QString::fromUtf8("米市巷街道"));
    for (int i = 0; i < streets->topLevelItemCount(); ++i) {
      EXPECT_TRUE(streets->topLevelItem(i)->data(0, Qt::UserRole).toString().startsWith("330105"));
    }
    QTest::mouseClick(picker->edt_jdxz, Qt::LeftButton);
    EXPECT_TRUE(streets->isVisible());
    test::SaveShot(picker, "picker_dlwz_streets");
    picker->ChooseNode(streets, streets->topLevelItem(1));
    EXPECT_EQ(picker->edt_jdxz->text(), QString::fromUtf8("湖墅街道 330105002"));
    picker->bt_saveClick();
  });
  EXPECT_EQ(result, kMrOk);
  ASSERT_EQ(host_.notices.size(), 1u);
  // This compares the raw text, so the answer's key order (wz_xzqh, wz_jdxz, wz_xxdz) is part of
  // what is checked.
  EXPECT_EQ(host_.notices[0].second, R"({"wz_xzqh":"330105","wz_jdxz":"330105002","wz_xxdz":""})");

  // The next showing starts without the earlier choices.
  const Json plain = {{"child", Json::array({{{"valdm", "wz_xzqh"}}, {{"valdm", "wz_jdxz"}}})}};
  Launch("TfrmDlwz", plain.dump(), [&](QWidget* window) {
    auto* picker = static_cast<TfrmDlwz*>(window);
    EXPECT_TRUE(picker->edt_xzqh->isEnabled());
    EXPECT_TRUE(picker->edt_xzqh->text().isEmpty());
    EXPECT_EQ(picker->Tree_jdxz->topLevelItemCount(), 0);
    picker->bt_saveClick();
  });
  ASSERT_EQ(host_.notices.size(), 2u);
  EXPECT_EQ(host_.notices[1].second, R"({"wz_xzqh":"","wz_jdxz":"","wz_xxdz":""})");
}

class CoordinatePickerTest : public test::PickerFixture {};

// The value 90°60′0″ has 60 minutes, which is out of range. Return in the first box tries to
// confirm, shows the rule text and leaves the window open. After the minutes are set to 0, save
// answers 90°0′0″, with one message in all.
TEST_F(CoordinatePickerTest, RangeCheckKeepsTheWindowOpenUntilTheValueFits) {
  const Json parm = {{"text", "纬度"}, {"type", "dlzb_wd"}, {"val", "90°60′0″"}};
  const int result = Launch("TfrmDlzb", parm.dump(), [&](QWidget* window) {
    auto* picker = static_cast<TfrmDlzb*>(window);
    EXPECT_EQ(picker->lbl_zb->text(), QString::fromUtf8("纬度"));
    EXPECT_EQ(picker->edt_1->text(), "90");
    EXPECT_EQ(picker->edt_2->text(), "60");
    EXPECT_EQ(picker->edt_3->text(), "0");
    test::SaveShot(picker, "picker_dlzb");
    QTest::keyClick(picker->edt_1, Qt::Key_Return);
    EXPECT_TRUE(picker->isVisible());
    picker->edt_2->setText("0");
    picker->bt_saveClick();
  });
  EXPECT_EQ(result, kMrOk);
  EXPECT_EQ(Messages(), std::vector<std::string>{"度分为整数，度数在-90-90之间，取值开头不能为0，"
                                                 "分秒小于60，秒的数字小数部分最多两位"});
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].first, base::NoticeCode::kPickerAnswer);
  EXPECT_EQ(host_.notices[0].second, "90°0′0″");
}

TEST_F(CoordinatePickerTest, TypedKeysAreFilteredAndAnEmptyBoxGetsZeroBack) {
  const Json parm = {{"text", "经度"}, {"type", "dlzb_jd"}, {"val", ""}};
  const int result = Launch("TfrmDlzb", parm.dump(), [&](QWidget* window) {
    auto* picker = static_cast<TfrmDlzb*>(window);
    // The refill of the emptied box happens on focus change, which needs the picker to be the
    // active window.
    picker->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
    picker->edt_1->setFocus();
    picker->edt_1->selectAll();
    // Letters and a minus after the first character are dropped, so 1-2a0 becomes 120. A minus
    // typed at the start is kept.
    QTest::keyClicks(picker->edt_1, "1-2a0");
    EXPECT_EQ(picker->edt_1->text(), "120");
    picker->edt_1->home(false);
    QTest::keyClicks(picker->edt_1, "-");
    EXPECT_EQ(picker->edt_1->text(), "-120");
    picker->edt_2->setFocus();
    picker->edt_2->clear();
    picker->edt_3->setFocus();
    EXPECT_EQ(picker->edt_2->text(), "0");
    picker->edt_3->selectAll();
    // A second decimal point and a third decimal digit are rejected, so 15.253. becomes 15.25.
    QTest::keyClicks(picker->edt_3, "15.253.");
    EXPECT_EQ(picker->edt_3->text(), "15.25");
    QTest::keyClick(picker->edt_3, Qt::Key_Escape);
  });
  EXPECT_EQ(result, kMrCancel);
  EXPECT_TRUE(host_.notices.empty());
}

}  // namespace
}  // namespace mbtq::gui
