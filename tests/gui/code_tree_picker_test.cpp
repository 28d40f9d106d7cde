/*
 * Checks the two code-tree pickers, the tax-authority tree and the industry tree, through the
 * picker fixture. Launch runs a callback against the open window and returns its modal result. A
 * picker refuses a choice that is not a leaf with a message. Accepting a leaf sends the host one
 * kPickerAnswer notice whose JSON names the code. The authority test empties DM_GY_SWJG between
 * its two launches, so the second opening can show a tree only without querying again.
 */
#include "gui/pickers/code_tree_picker.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidgetItemIterator>

#include "core/db/operations.h"
#include "gui/pickers/code_tree_view.h"
#include "picker_fixture.h"

namespace mbtq::gui {
namespace {

// Walks every item with the iterator, parents before children, and returns the first whose
// ItemCode matches, or nullptr.
QTreeWidgetItem* ItemWithCode(QTreeWidget* tree, const char* code) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if (ItemCode(*it) == QString::fromUtf8(code)) return *it;
  }
  return nullptr;
}

// Makes the item both current and selected.
void Choose(QTreeWidget* tree, QTreeWidgetItem* item) {
  tree->setCurrentItem(item);
  item->setSelected(true);
}

class CodeTreePickerTest : public test::PickerFixture {};

TEST_F(CodeTreePickerTest, AuthorityLeafOnlyThenNoQueryOnTheSecondOpening) {
  const int first = Launch("TfrmSwjg", "13301020100", [&](QWidget* window) {
    auto* picker = static_cast<TfrmSwjg*>(window);
    QTreeWidget* tree = picker->Tree();
    EXPECT_EQ(tree->objectName(), "Tree_val");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    EXPECT_EQ(top->text(0), QString::fromUtf8("国家税务总局浙江省税务局"));
    EXPECT_TRUE(top->isExpanded());
    EXPECT_EQ(ItemWithCode(tree, "13301008100"), nullptr);  // inspection bureaus are left out
    QTreeWidgetItem* leaf = ItemWithCode(tree, "13301020100");
    ASSERT_NE(leaf, nullptr);
    leaf->parent()->setExpanded(true);
    leaf->parent()->parent()->setExpanded(true);
    test::SaveShot(picker, "picker_swjg");

    // The save button with no choice gives the first message, and Return on the top node gives the
    // second while the picker stays open. Return on the leaf then closes it with kMrOk.
    picker->bt_saveClick();  // nothing chosen
    Choose(tree, top);
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_TRUE(picker->isVisible());
    Choose(tree, leaf);
    QTest::keyClick(tree, Qt::Key_Return);
  });
  EXPECT_EQ(first, kMrOk);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"请选择末级税务机关！", "请选择末级税务机关！"}));
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].first, base::NoticeCode::kPickerAnswer);
  // The answer is a JSON object keyed Swjg and holding the leaf's code.
  EXPECT_EQ(host_.notices[0].second, R"({"Swjg":"13301020100"})");

  // The table is gone: a second opening that queried again would show nothing.
  std::string error;
  ASSERT_TRUE(db::ExecSql(db::qryMain(), "DELETE FROM DM_GY_SWJG", {}, &error)) << error;
  const int second = Launch("TfrmSwjg", "", [&](QWidget* window) {
    QTreeWidget* tree = static_cast<TfrmSwjg*>(window)->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    EXPECT_TRUE(top->isExpanded());
    // The second opening, given an empty value, selects nothing and expands only the top node.
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    for (int i = 0; i < top->childCount(); ++i) {
      EXPECT_FALSE(top->child(i)->isExpanded()) << top->child(i)->text(0).toStdString();
    }
    QTest::keyClick(tree, Qt::Key_Escape);
  });
  EXPECT_EQ(second, kMrCancel);
  // Escape returns kMrCancel and adds no notice.
  EXPECT_EQ(host_.notices.size(), 1u);
}

TEST_F(CodeTreePickerTest, IndustryTreeUnderAllAnswersCodeAndName) {
  const int result = Launch("TfrmHydm", "", [&](QWidget* window) {
    auto* picker = static_cast<TfrmHydm*>(window);
    QTreeWidget* tree = picker->Tree();
    EXPECT_EQ(tree->objectName(), "Tree_hy");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* all = tree->topLevelItem(0);
    EXPECT_EQ(all->text(0), QString::fromUtf8("全部"));
    ASSERT_GE(all->childCount(), 2);
    EXPECT_EQ(ItemCode(all->child(0)), "A");
    EXPECT_EQ(ItemCode(all->child(1)), "B");
    test::SaveShot(picker, "picker_hydm");
    // Both "全部" and "01" are refused, each with the same message. Only the double-clicked leaf
    // 0111 is accepted, and it is answered as code|name.
    Choose(tree, all);
    picker->bt_saveClick();
    Choose(tree, ItemWithCode(tree, "01"));
    picker->bt_saveClick();
    QTreeWidgetItem* leaf = ItemWithCode(tree, "0111");
    ASSERT_NE(leaf, nullptr);
    // A double-click on a leaf chooses it.
    Choose(tree, leaf);
    emit tree->itemDoubleClicked(leaf, 0);
  });
  EXPECT_EQ(result, kMrOk);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"请选择末级行业！", "请选择末级行业！"}));
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].second, R"({"hydm":"0111|稻谷种植"})");
}

}  // namespace
}  // namespace mbtq::gui
