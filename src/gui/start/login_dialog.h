// Gate 3: the enterprise login dialog TFrmLogin_check (a known enterprise or a new taxpayer id
// and the e-tax password, verified with the bureau) and the login gate that shows it.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <string>

#include "core/start/startup.h"

namespace mbtq::gui {

class TFrmLogin_check : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmLogin_check(QWidget* parent = nullptr);

  // Fills cbb_qy from dj_qyxx; on failure shows why and gives false (the login is cancelled).
  bool FillEnterprises();

  // The qyid the dialog hands back after OK.
  const std::string& GFs_qyid() const { return GFs_qyid_; }

  QComboBox* cbb_qy() const { return cbb_qy_; }
  QLineEdit* edt_pwd() const { return edt_pwd_; }
  QPushButton* RzBmpButton1() const { return RzBmpButton1_; }
  QPushButton* RzBmpButton2() const { return RzBmpButton2_; }
  QLabel* lbl_user() const { return lbl_user_; }
  QLabel* lbl_pwd() const { return lbl_pwd_; }

  void RzBmpButton1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void FitDropDown();

  QComboBox* cbb_qy_;
  QLineEdit* edt_pwd_;
  QPushButton* RzBmpButton1_;
  QPushButton* RzBmpButton2_;
  QLabel* lbl_user_;
  QLabel* lbl_pwd_;
  std::string GFs_qyid_;
  QPoint drag_offset_;
  bool busy_ = false;
  QPointer<QWidget> caller_;
};

// The login gate of the client: shows the dialog and makes the chosen enterprise current.
class LoginDialogGate : public start::LoginGate {
 public:
  start::LoginResult ShowLogin() override;
  void SelectEnterprise(const std::string& qyid) override;
};

}  // namespace mbtq::gui
