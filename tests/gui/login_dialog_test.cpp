/*
 * Tests of the login dialog TFrmLogin_check and of LoginDialogGate against the bureau fixture.
 * They check the dialog's look with enterprise rows from dj_qyxx, the refusal of empty input,
 * moving on with Enter, a wrong password, and notices delivered as FormResultEvent. They also
 * cover the gate's ShowLogin and SelectEnterprise, and the cancelled login when the enterprise
 * table cannot be read. RunDialog queues the test's actions with a zero-delay timer, so they run
 * inside exec's own event loop.
 */
#include "gui/start/login_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

#include "bureau_fixture.h"
#include "gui/kit/form_result_event.h"
#include "gui/kit/launcher/current_window.h"
#include "qt_app.h"

namespace mbtq::gui {
namespace {

using test::kQinghe;

class LoginDialogTest : public test::BureauFixture {
 protected:
  void SetUp() override {
    test::App();
    BureauFixture::SetUp();
  }
  // Runs the dialog modally; `act` drives it once it is shown.
  int RunDialog(TFrmLogin_check& dialog, const std::function<void()>& act) {
    QTimer::singleShot(0, &dialog, [&] {
      act();
      if (dialog.isVisible()) dialog.reject();
    });
    return dialog.exec();
  }
};

TEST_F(LoginDialogTest, LooksAsTheClerkKnowsIt) {
  // Of the two enterprises, the one with donow = 1 comes first in the list, and each entry's data
  // is its qyid.
  Exec(
      "insert into dj_qyxx (qyid,shxydm,nsrmc,donow) values "
      "(1,'91330102MA2H8Q7N1C','杭州远帆贸易有限公司',null),"
      "(2,'91330106MA27XK3L5D','杭州青禾科技有限公司',1)");
  TFrmLogin_check dialog;
  ASSERT_TRUE(dialog.FillEnterprises());
  EXPECT_EQ(dialog.size(), QSize(782, 482));
  EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
  ASSERT_EQ(dialog.cbb_qy()->count(), 2);
  EXPECT_EQ(dialog.cbb_qy()->itemText(0),
            QString::fromUtf8("91330106MA27XK3L5D 杭州青禾科技有限公司"));
  EXPECT_EQ(dialog.cbb_qy()->itemData(0).toString(), "2");
  EXPECT_TRUE(dialog.cbb_qy()->isEditable());
  EXPECT_EQ(dialog.cbb_qy()->lineEdit()->placeholderText(), QString::fromUtf8("纳税人识别号"));
  EXPECT_EQ(dialog.edt_pwd()->placeholderText(), QString::fromUtf8("电子税务局登录密码"));
  EXPECT_EQ(dialog.edt_pwd()->echoMode(), QLineEdit::Password);
  const QString hint =
      QString::fromUtf8("输入企业税号，或选择登陆过的企业（三证合一或五证合一的输入新税号）");
  EXPECT_EQ(dialog.cbb_qy()->toolTip(), hint);
  EXPECT_EQ(dialog.lbl_user()->toolTip(), hint);
  EXPECT_EQ(dialog.lbl_user()->text(), QString::fromUtf8("账号"));
  EXPECT_EQ(dialog.lbl_pwd()->text(), QString::fromUtf8("密码"));
  EXPECT_TRUE(dialog.styleSheet().contains("#34A1F6"));
  // The drop-down is at least as wide as the combo itself, so long entries are not cut off.
  EXPECT_GE(dialog.cbb_qy()->view()->minimumWidth(), dialog.cbb_qy()->width());
  dialog.edt_pwd()->setText("Demo@2026");
  dialog.show();
  test::WaitFor([&] { return dialog.isVisible(); }, 2000);
  // CurrentWindow follows the shown dialog and stops pointing at it once it is rejected.
  EXPECT_EQ(CurrentWindow(), &dialog);
  test::SaveShot(&dialog, "login_dialog");
  dialog.reject();
  EXPECT_NE(CurrentWindow(), &dialog);
}

TEST_F(LoginDialogTest, TheAccountShowsWholeWithItsDropDownArrow) {
  Exec(
      "insert into dj_qyxx (qyid,shxydm,nsrmc,donow) values "
      "(1,'91330102MA2H8Q7N1C','杭州远帆贸易有限公司',null),"
      "(2,'91330106MA27XK3L5D','杭州青禾科技有限公司',1)");
  TFrmLogin_check dialog;
  ASSERT_TRUE(dialog.FillEnterprises());
  dialog.show();
  ASSERT_TRUE(test::WaitFor([&] { return dialog.isVisible(); }, 2000));
  QComboBox* combo = dialog.cbb_qy();
  ASSERT_EQ(combo->count(), 2);
  // For each entry, the cursor is put at the end, and the point at x = 1 must still map to
  // character 0. That proves the start of the text has not scrolled out of view.
  for (int i = 0; i < combo->count(); ++i) {
    combo->setCurrentIndex(i);
    QLineEdit* edit = combo->lineEdit();
    // With the cursor at the end, the beginning is still in sight: nothing scrolled away.
    edit->setCursorPosition(int(edit->text().size()));
    EXPECT_EQ(edit->cursorPositionAt(QPoint(1, edit->height() / 2)), 0)
        << edit->text().toStdString();
  }
  // The arrow's rectangle comes from the style, using an editable option that matches the combo.
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = true;
  const QRect button =
      combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
  ASSERT_TRUE(button.isValid());
  const QImage image = combo->grab().toImage();
  int dark = 0;
  for (int y = button.top(); y <= button.bottom(); ++y) {
    // A pixel counts as dark when its gray value is below 150. At least 6 dark pixels in the arrow
    // area means an arrow was drawn.
    for (int x = button.left(); x <= button.right(); ++x) dark += qGray(image.pixel(x, y)) < 150;
  }
  EXPECT_GE(dark, 6) << "no arrow in " << button.x() << "," << button.y() << " " << button.width()
                     << "x" << button.height();
  test::SaveShot(&dialog, "login_dialog_account");
  dialog.reject();
}

TEST_F(LoginDialogTest, EmptyInputIsRefusedWithItsMessage) {
  TFrmLogin_check dialog;
  ASSERT_TRUE(dialog.FillEnterprises());
  int result = RunDialog(dialog, [&] {
    // The first click, with nothing entered, gives the enterprise message. The second, with the id
    // but no password, gives the password message. Neither one tries to log in.
    dialog.RzBmpButton1()->click();
    dialog.cbb_qy()->setEditText(kQinghe.id);
    dialog.RzBmpButton1()->click();
  });
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"请输入企业信息！", "请输入企业申报密码！"}));
  EXPECT_EQ(Logins(), 0u);
}

TEST_F(LoginDialogTest, EnterMovesToThePasswordAndThenLogsIn) {
  TFrmLogin_check dialog;
  ASSERT_TRUE(dialog.FillEnterprises());
  bool focus_moved = false;
  int result = RunDialog(dialog, [&] {
    // The edit text is the id followed by a space and part of a name. The session's login id ends
    // up as the id alone.
    dialog.cbb_qy()->setEditText(QString::fromUtf8(kQinghe.id) + QString::fromUtf8(" 杭州青禾"));
    // The dialog is made the active window so that setFocus and the Return key act on it.
    QApplication::setActiveWindow(&dialog);
    dialog.cbb_qy()->setFocus();
    QTest::keyClick(dialog.cbb_qy()->lineEdit(), Qt::Key_Return);
    focus_moved = QApplication::focusWidget() == dialog.edt_pwd();
    dialog.edt_pwd()->setText(QString::fromUtf8(kQinghe.password));
    QTest::keyClick(dialog.edt_pwd(), Qt::Key_Return);
  });
  EXPECT_TRUE(focus_moved);
  EXPECT_EQ(result, QDialog::Accepted) << testing::PrintToString(Messages());
  // After the login the enterprise is qyid 1, and its stored name is replaced by the name the
  // bureau returned.
  EXPECT_EQ(dialog.GFs_qyid(), "1");
  EXPECT_EQ(bureau::Session().LoginId(), kQinghe.id);
  EXPECT_EQ(Rows("select nsrmc from dj_qyxx where qyid=1")[0][0], kQinghe.name);
  EXPECT_TRUE(dialog.cbb_qy()->isEnabled());
}

TEST_F(LoginDialogTest, AWrongPasswordKeepsTheDialogOpenWithThePasswordSelected) {
  TFrmLogin_check dialog;
  ASSERT_TRUE(dialog.FillEnterprises());
  bool still_open = false;
  QString selected;
  RunDialog(dialog, [&] {
    dialog.cbb_qy()->setEditText(kQinghe.id);
    dialog.edt_pwd()->setText("wrong-one");
    // After a failed check the dialog stays open, and the whole password is selected so it can be
    // retyped.
    dialog.RzBmpButton1()->click();
    still_open = dialog.isVisible();
    selected = dialog.edt_pwd()->selectedText();
  });
  EXPECT_TRUE(still_open);
  EXPECT_EQ(selected, "wrong-one");
  EXPECT_EQ(Messages(), std::vector<std::string>{"用户名或密码错误，请重新输入！"});
}

TEST_F(LoginDialogTest, NoticesShowTheirTextOrCloseTheDialog) {
  TFrmLogin_check dialog;
  ASSERT_TRUE(dialog.FillEnterprises());
  int result = RunDialog(dialog, [&] {
    FormResultEvent show(base::NoticeCode::kShowText, QString::fromUtf8("检验密码出错！"));
    // sendEvent delivers each notice at once: the first shows its text and the second closes the
    // dialog, so exec returns Rejected.
    QCoreApplication::sendEvent(&dialog, &show);
    FormResultEvent close(base::NoticeCode::kClose, QString());
    QCoreApplication::sendEvent(&dialog, &close);
    test::WaitFor([&] { return !dialog.isVisible(); }, 2000);
  });
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(Messages(), std::vector<std::string>{"检验密码出错！"});
}

TEST_F(LoginDialogTest, TheGateHandsBackTheVerifiedEnterpriseAndSelectsIt) {
  LoginDialogGate gate;
  start::LoginResult result;
  // ShowLogin runs the dialog modally, so the timer finds it as the active modal widget. An
  // assertion failure here only leaves the lambda.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TFrmLogin_check*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->cbb_qy()->setEditText(kQinghe.id);
    dialog->edt_pwd()->setText(kQinghe.password);
    dialog->RzBmpButton1()->click();
  });
  result = gate.ShowLogin();
  EXPECT_TRUE(result.logged_in);
  EXPECT_EQ(result.qyid, "1");
  EXPECT_EQ(result.nsrsbh, kQinghe.id);
  // Selecting the enterprise loads its name and password into the session and marks it in the
  // table with donow = 1.
  gate.SelectEnterprise(result.qyid);
  EXPECT_EQ(bureau::Session().Enterprise().nsrmc, kQinghe.name);
  EXPECT_EQ(bureau::Session().Enterprise().sbmm, kQinghe.password);
  EXPECT_EQ(Rows("select donow from dj_qyxx where qyid=1")[0][0], "1");
}

TEST_F(LoginDialogTest, AnUnreadableEnterpriseTableCancelsTheLogin) {
  // With the enterprise table dropped, ShowLogin cancels and shows exactly one message, the one
  // that begins with the failure to fetch enterprise information.
  Exec("drop table dj_qyxx");
  LoginDialogGate gate;
  EXPECT_FALSE(gate.ShowLogin().logged_in);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(Messages()[0].starts_with("无法获取到企业信息，请联系客服热线4000-000000！"));
}

}  // namespace
}  // namespace mbtq::gui
