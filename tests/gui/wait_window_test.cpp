/*
 * Tests the one shared wait window TFrmWait_show and how it works with message boxes and
 * accessibility. SetUp installs a QtUiPort as the base UI port, so base::ShowMsg shows real Qt
 * message boxes. TearDown hides any wait window with an empty text and puts the previous port
 * back. ShowMsg blocks until its box closes, so the message-box tests inspect and accept the box
 * from a 50 ms single-shot timer.
 */
#include "gui/kit/wait_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/base/messages.h"
#include "gui/kit/qt_ui_port.h"
#include "qt_app.h"

namespace mbtq::gui {
namespace {

class WaitWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    test::App();
    previous_ = base::SetUi(&ui_);
  }
  void TearDown() override {
    TFrmWait_show::ShowWaitMsg({});
    base::SetUi(previous_);
  }
  QtUiPort ui_;
  base::UiPort* previous_ = nullptr;
};

// Counts the visible top-level wait windows. This shows that repeated ShowWaitMsg calls reuse one
// window instead of opening another.
int VisibleWaitWindows() {
  int count = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<TFrmWait_show*>(w) && w->isVisible()) ++count;
  }
  return count;
}

TEST_F(WaitWindowTest, SecondTextReplacesTheFirstInOneWindow) {
  TFrmWait_show::ShowWaitMsg(QString::fromUtf8("正在读取配置信息..."));
  TFrmWait_show::ShowWaitMsg(QString::fromUtf8("正在获取企业功能列表信息..."));
  TFrmWait_show* window = TFrmWait_show::Instance();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(VisibleWaitWindows(), 1);
  EXPECT_EQ(window->Label1()->text(), QString::fromUtf8("正在获取企业功能列表信息..."));
  EXPECT_EQ(window->size(), QSize(451, 131));
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  // Without "waiting.gif" in the current folder the drawn animation stands in.
  EXPECT_NE(qobject_cast<WaitSpinner*>(window->Image1()), nullptr);
  test::SaveShot(window, "wait_window");
  // An empty text hides the wait window.
  TFrmWait_show::ShowWaitMsg({});
  EXPECT_EQ(VisibleWaitWindows(), 0);
}

// Nine clicks leave it shown. The next ShowWaitMsg restarts the count, so nine more clicks still
// leave it shown, and only the tenth click after that hides it. label stays valid because the same
// instance is reused.
TEST_F(WaitWindowTest, TenClicksHideItAndTheCountRestartsWithTheNextShow) {
  TFrmWait_show::ShowWaitMsg("a");
  QLabel* label = TFrmWait_show::Instance()->Label1();
  for (int i = 0; i < 9; ++i) QTest::mouseClick(label, Qt::LeftButton);
  EXPECT_TRUE(TFrmWait_show::Instance()->isVisible());
  TFrmWait_show::ShowWaitMsg("b");
  for (int i = 0; i < 9; ++i) QTest::mouseClick(label, Qt::LeftButton);
  EXPECT_TRUE(TFrmWait_show::Instance()->isVisible());
  QTest::mouseClick(label, Qt::LeftButton);
  EXPECT_FALSE(TFrmWait_show::Instance()->isVisible());
}

TEST_F(WaitWindowTest, MessageBoxHidesTheWaitMessageFirst) {
  TFrmWait_show::ShowWaitMsg(QString::fromUtf8("正在读取企业信息..."));
  bool wait_visible_during_box = true;
  QString caption;
  // Runs inside the message box's own event loop. It records whether a wait window was still
  // visible and accepts the box so ShowMsg can return.
  QTimer::singleShot(50, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    wait_visible_during_box = VisibleWaitWindows() > 0;
    if (box) {
      caption = box->windowTitle();
      box->accept();
    }
  });
  base::ShowMsg(nullptr, "数据初始化出错！");
  EXPECT_FALSE(wait_visible_during_box);
  EXPECT_EQ(caption, QString::fromUtf8("系统提示"));
}

// What a screen reader finds: the wait window named by its text, its animation as one, and the
// message box as an alert whose text and button are in the tree.
TEST_F(WaitWindowTest, WaitWindowAndMessageBoxReadThroughTheAccessibilityTree) {
  TFrmWait_show::ShowWaitMsg(QString::fromUtf8("正在读取企业信息..."));
  TFrmWait_show* window = TFrmWait_show::Instance();
  QAccessibleInterface* wait = QAccessible::queryAccessibleInterface(window);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->text(QAccessible::Name), QString::fromUtf8("正在读取企业信息..."));
  QAccessibleInterface* spinner = QAccessible::queryAccessibleInterface(window->Image1());
  EXPECT_EQ(spinner->role(), QAccessible::Animation);
  EXPECT_FALSE(spinner->text(QAccessible::Name).isEmpty());
  QAccessibleInterface* label = QAccessible::queryAccessibleInterface(window->Label1());
  EXPECT_EQ(label->role(), QAccessible::StaticText);
  EXPECT_EQ(label->text(QAccessible::Name), QString::fromUtf8("正在读取企业信息..."));
  TFrmWait_show::ShowWaitMsg(QString::fromUtf8("正在保存..."));
  // The same interface reports the new text, so the window's accessible name follows each
  // ShowWaitMsg.
  EXPECT_EQ(wait->text(QAccessible::Name), QString::fromUtf8("正在保存..."));

  QAccessible::Role role = QAccessible::NoRole;
  QStringList texts;
  QTimer::singleShot(50, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    role = iface->role();
    // Walks the whole subtree and collects the names of static texts and buttons, with the '&'
    // mnemonic marks removed, so "OK" matches.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
      for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child == nullptr) continue;
        if (child->role() == QAccessible::StaticText || child->role() == QAccessible::Button)
          texts << child->text(QAccessible::Name).remove('&');
        walk(child);
      }
    };
    walk(iface);
    qobject_cast<QMessageBox*>(box)->accept();
  });
  base::ShowMsg(nullptr, "已保存为缓存数据！");
  // Either role is accepted for the message box.
  EXPECT_TRUE(role == QAccessible::AlertMessage || role == QAccessible::Dialog) << role;
  EXPECT_TRUE(texts.contains(QString::fromUtf8("已保存为缓存数据！")))
      << texts.join('|').toStdString();
  EXPECT_TRUE(texts.contains("OK")) << texts.join('|').toStdString();
}

}  // namespace
}  // namespace mbtq::gui
