/*
 * Tests the backup manager window: it lists the session enterprise's saved folders under one
 * check-all root, refuses an export with nothing checked, and exports checked folders to a `.bk`
 * file named after the enterprise code. Opening that file fills a second tree from a temporary
 * folder, and importing writes the checked items back over the saved folder after a yes answer.
 * Cancelling notifies the hosting window and removes the temporary folder. The fixture builds a
 * saved folder under a temporary root, points the session and APPDATA there, and makes `Host` the
 * current window. Its destructor undoes each of these.
 */
#include "gui/pickers/bak_manager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "core/bureau/session.h"
#include "fake_ui.h"
#include "gui/kit/form_result_event.h"
#include "gui/kit/launcher/current_window.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace mbtq::gui {
namespace {
namespace fs = std::filesystem;
using base::MsgAnswer;

// Converts UTF-8 literals so the Chinese labels compare equal to the widgets' QString text.
QString U(const char* text) { return QString::fromUtf8(text); }

// Records the notices a hosting window receives.
class Host : public QWidget {
 public:
  // One entry per FormResultEvent received, in arrival order; the cancel test expects exactly one.
  std::vector<std::pair<base::NoticeCode, QString>> notices;

 protected:
  // Only FormResultEvent is recorded; every other event goes to the QWidget default so the host
  // still behaves as a widget. Returning true marks the notice handled.
  bool event(QEvent* event) override {
    if (event->type() != FormResultEvent::EventType()) return QWidget::event(event);
    const auto* notice = static_cast<FormResultEvent*>(event);
    notices.emplace_back(notice->code(), notice->text());
    return true;
  }
};

class BakManagerTest : public ::testing::Test {
 protected:
  BakManagerTest() {
    // Two tax folders are written below this one, so the local tree's root gets exactly two
    // children.
    saved_ = root_ / "saved" / "91440300MA5G000000_1001";
    test::WriteFile(saved_ / "印花税" / "202209" / "save.xlsx", "stamp");
    test::WriteFile(saved_ / "城镇土地使用税" / "cache.json", "{}");
    bureau::TRNsrxx enterprise;
    enterprise.shxydm = "91440300MA5G000000";
    // This enterprise code becomes the export's file name, as in `91440300MA5G000000.bk`.
    bureau::Session().SetEnterprise(enterprise);
    bureau::Session().SetSavedDir(saved_);
    // The old value is kept so the destructor can restore it; isNull tells an unset variable apart
    // from an empty one.
    previous_appdata_ = qgetenv("APPDATA");
    qputenv("APPDATA", QByteArray::fromStdString((root_ / "appdata").string()));
    // The manager's result notice is delivered to the current window, which here is `host_`.
    SetCurrentWindow(&host_);
  }
  ~BakManagerTest() override {
    SetCurrentWindow(nullptr);
    bureau::Session().Reset();
    if (previous_appdata_.isNull()) {
      qunsetenv("APPDATA");
    } else {
      qputenv("APPDATA", previous_appdata_);
    }
  }

  std::string LastText() const {
    // Returns an empty string when no message was shown, so a test can compare without checking
    // emptiness first.
    return ui_.messages().empty() ? "" : ui_.messages().back().box.text;
  }
  static QTreeWidgetItem* Top(QTreeWidget* tree) { return tree->topLevelItem(0); }

  // Members initialize in declaration order, so the QApplication exists before `host_` (a QWidget)
  // is built, and `host_` is destroyed first.
  QApplication& app_ = test::App();
  test::FakeUi ui_;
  test::TempDir root_;
  fs::path saved_;
  QByteArray previous_appdata_;
  Host host_;
};

TEST_F(BakManagerTest, ShowsTheSavedFoldersUnderSelectAll) {
  TfrmBakManager window;
  window.show();
  EXPECT_EQ(window.size(), QSize(755, 502));
  EXPECT_EQ(window.windowTitle(), U("电脑填报数据管理 "));
  QTreeWidget* local = window.Tree_local();
  ASSERT_EQ(local->topLevelItemCount(), 1);
  EXPECT_EQ(Top(local)->text(0), U("全选"));
  ASSERT_EQ(Top(local)->childCount(), 2);
  EXPECT_EQ(Top(local)->child(0)->text(0), U("印花税"));
  EXPECT_EQ(window.Tree_import()->topLevelItemCount(), 0);
  // With nothing checked CheckTree is false; checking the root checks both children, so two names
  // come back.
  EXPECT_FALSE(TfrmBakManager::CheckTree(local));
  Top(local)->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(TfrmBakManager::CheckTree(local));
  EXPECT_EQ(TfrmBakManager::CheckedNames(local).size(), 2u);
  test::SaveShot(&window, "bak_manager");
}

TEST_F(BakManagerTest, AnEnterpriseWithoutSavedDataHasAnEmptyList) {
  // A saved folder that does not exist leaves the tree empty, and exporting then only shows the
  // selection prompt.
  bureau::Session().SetSavedDir(root_ / "none");
  TfrmBakManager window;
  window.show();
  EXPECT_EQ(window.Tree_local()->topLevelItemCount(), 0);
  window.bt_outClick();
  EXPECT_EQ(LastText(), "请选择导出项！");
}

TEST_F(BakManagerTest, ExportOpenImportAndCloseRemovesTemp) {
  TfrmBakManager window;
  window.show();
  // Only the first folder is checked, so the backup and the import tree each hold one child.
  Top(window.Tree_local())->child(0)->setCheckState(0, Qt::Checked);
  const fs::path target = root_ / "target";
  fs::create_directories(target);
  // The fake UI hands this folder back when the window asks where to export.
  ui_.QueueChosenPath(target);
  window.bt_outClick();
  EXPECT_EQ(LastText(), "导出成功！备份文件名为：91440300MA5G000000.bk");

  ui_.QueueChosenPath(target / "91440300MA5G000000.bk");
  window.bt_openClick();
  QTreeWidget* import = window.Tree_import();
  ASSERT_EQ(import->topLevelItemCount(), 1);
  ASSERT_EQ(Top(import)->childCount(), 1);
  EXPECT_EQ(Top(import)->child(0)->text(0), U("印花税"));
  ASSERT_TRUE(fs::exists(window.Logic()->TempDir()));

  // Importing with nothing checked in the import tree only prompts.
  window.bt_importClick();
  EXPECT_EQ(LastText(), "请选择导入项");
  Top(import)->setCheckState(0, Qt::Checked);
  // The saved file is changed after the export, so reading back "stamp" proves the import
  // overwrote it; the queued yes answers the confirmation.
  test::WriteFile(saved_ / "印花税" / "202209" / "save.xlsx", "changed");
  ui_.QueueAnswer(MsgAnswer::kYes);
  window.bt_importClick();
  EXPECT_EQ(LastText(), "导入成功！");
  EXPECT_EQ(test::ReadFile(saved_ / "印花税" / "202209" / "save.xlsx"), "stamp");

  // Read before cancelling so the path can still be checked after the window closes.
  const fs::path temp = window.Logic()->TempDir();
  window.bt_cancelClick();
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].first, base::NoticeCode::kHostReturn);
  EXPECT_TRUE(host_.notices[0].second.isEmpty());
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(fs::exists(temp));
}

}  // namespace
}  // namespace mbtq::gui
