/*
 * Tests QtUiPort's dialogs and NameFiltersOf, which turns "caption|patterns" pairs into Qt name
 * filters. Each dialog test arms OnNextFileDialog and then makes the blocking port call; a polling
 * timer finds the modal QFileDialog and accepts or rejects it. An accepted dialog yields the
 * chosen path and a rejected one yields an empty path. ForceForeground is also checked to restore
 * a minimised window when given one of its children.
 */
#include "gui/kit/qt_ui_port.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <functional>
#include <memory>

#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace mbtq::gui {
namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// Acts on the file dialog that shows next; a launch that never shows one fails after a while.
void OnNextFileDialog(std::function<void(QFileDialog*)> act) {
  // The dialog only appears once the blocking call below starts its loop, so a timer polls every
  // 10 ms. After 300 empty polls (about three seconds) it closes whatever modal widget is showing,
  // so the call returns, and fails the test. The timer has no parent and removes itself with
  // deleteLater.
  auto* poll = new QTimer;
  // The counter is shared because the lambda's captured copies cannot be changed.
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, tries, act] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog && ++*tries < 300) return;
    poll->stop();
    poll->deleteLater();
    if (!dialog) {
      ADD_FAILURE() << "no file dialog showed";
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      return;
    }
    act(dialog);
  });
  poll->start(10);
}

TEST(QtUiPortTest, NameFiltersFollowTheTypeLists) {
  const struct {
    const char* filter;
    QStringList names;
  } cases[] = {
      {"", {}},
      {"*.xlsx|*.xlsx", {"*.xlsx (*.xlsx)"}},
      {"印花税台账|*.xlsx", {U("印花税台账 (*.xlsx)")}},
      {"表格|*.xlsx;*.xls|所有文件|*.*", {U("表格 (*.xlsx *.xls)"), U("所有文件 (*.*)")}},
  };
  // Each "caption|patterns" pair becomes one filter, with patterns split at ";" and joined by
  // spaces inside the brackets. An empty string gives no filters.
  for (const auto& c : cases) EXPECT_EQ(NameFiltersOf(c.filter), c.names) << c.filter;
}

class QtUiPortDialogTest : public ::testing::Test {
 protected:
  QApplication& app_ = test::App();
  test::TempDir dir_;
  QtUiPort port_;
};

TEST_F(QtUiPortDialogTest, FolderDialogStartsInTheInitialFolderAndGivesTheChoice) {
  const std::filesystem::path chosen = dir_.path() / "导出";
  std::filesystem::create_directories(chosen);
  QString title;
  QString start;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  OnNextFileDialog([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    start = dialog->directory().absolutePath();
    mode = dialog->fileMode();
    dialog->selectFile(QPath(chosen));
    static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
  });
  EXPECT_EQ(port_.BrowseForFolder(nullptr, "请选择路径", dir_.path()), chosen);
  EXPECT_EQ(title, U("请选择路径"));
  EXPECT_EQ(start, QPath(dir_.path()));
  EXPECT_EQ(mode, QFileDialog::Directory);

  OnNextFileDialog([](QFileDialog* dialog) { dialog->reject(); });
  // A rejected folder dialog yields an empty path. The empty initial folder is accepted as input.
  EXPECT_EQ(port_.BrowseForFolder(nullptr, "请选择路径", ""), std::filesystem::path());
}

TEST_F(QtUiPortDialogTest, OpenAndSaveDialogsShowTheFiltersAndGiveTheFile) {
  const std::filesystem::path existing = dir_.path() / "台账.xlsx";
  test::WriteFile(existing, "x");
  QStringList filters;
  QFileDialog::AcceptMode accept_mode = QFileDialog::AcceptSave;
  OnNextFileDialog([&](QFileDialog* dialog) {
    filters = dialog->nameFilters();
    accept_mode = dialog->acceptMode();
    dialog->selectFile(QPath(existing));
    static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
  });
  EXPECT_EQ(port_.ChooseOpenFile(nullptr, {"", "印花税台账|*.xlsx", dir_.path()}), existing);
  EXPECT_EQ(filters, QStringList{U("印花税台账 (*.xlsx)")});
  EXPECT_EQ(accept_mode, QFileDialog::AcceptOpen);

  const std::filesystem::path target = dir_.path() / "房源信息采集.xlsx";
  QStringList proposed;
  OnNextFileDialog([&](QFileDialog* dialog) {
    filters = dialog->nameFilters();
    accept_mode = dialog->acceptMode();
    proposed = dialog->selectedFiles();
    static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
  });
  EXPECT_EQ(port_.ChooseSaveFile(nullptr, {"", "*.xlsx|*.xlsx", target}), target);
  EXPECT_EQ(filters, QStringList{"*.xlsx (*.xlsx)"});
  EXPECT_EQ(accept_mode, QFileDialog::AcceptSave);
  // The save dialog opens with the proposed target already selected.
  EXPECT_EQ(proposed, QStringList{QPath(target)});

  OnNextFileDialog([](QFileDialog* dialog) { dialog->reject(); });
  EXPECT_EQ(port_.ChooseSaveFile(nullptr, {"", "*.xlsx|*.xlsx", target}), std::filesystem::path());
}

TEST_F(QtUiPortDialogTest, ForceForegroundRestoresAMinimisedWindow) {
  QWidget window;
  window.resize(200, 100);
  window.showMinimized();
  ASSERT_TRUE(window.isMinimized());
  QWidget child(&window);
  port_.ForceForeground(RefOf(&child));  // a child brings its window
  EXPECT_FALSE(window.isMinimized());
  EXPECT_TRUE(window.isVisible());
  port_.ForceForeground(nullptr);
}

}  // namespace
}  // namespace mbtq::gui
