#include "gui/kit/wait_window.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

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
  TFrmWait_show::ShowWaitMsg({});
  EXPECT_EQ(VisibleWaitWindows(), 0);
}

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

}  // namespace
}  // namespace mbtq::gui
