/*
 * Shows a borderless login window: a painted blue banner on the left and, on the right, an
 * editable enterprise combo, a password box and a login button. FillEnterprises must run before
 * exec; it loads the known enterprises and sizes the drop-down. A click on login, or Enter in the
 * password box, validates the input and verifies it synchronously. While verification runs, busy_
 * blocks every way of closing. On success the enterprise id is kept and the dialog accepts.
 * LoginDialogGate wraps this for the start sequence and stores the chosen enterprise in the
 * session.
 */
#include "gui/start/login_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <vector>

#include "core/base/messages.h"
#include "core/bureau/enterprise.h"
#include "core/bureau/login_check.h"
#include "core/bureau/session.h"
#include "gui/kit/form_result_event.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/wait_window.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {
namespace {

// Window size; the banner takes the left kBannerWidth pixels and the fields fill the rest.
constexpr int kWidth = 782;
constexpr int kHeight = 482;
constexpr int kBannerWidth = 372;
constexpr char kFrameBlue[] = "#34A1F6";
constexpr char kArrowGrey[] = "#475669";
// The fields leave room for a credit code and an enterprise name of ten characters.
constexpr int kFieldMargin = 20;

// The styled frame leaves the drop-down button without its arrow, so it is drawn here.
class AccountCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  // Draws a grey chevron, 10 px wide and 5 px tall, centred in the arrow sub-control after the
  // normal painting.
  void paintEvent(QPaintEvent* event) override {
    QComboBox::paintEvent(event);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect button =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    const QPointF centre = QRectF(button).center();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(kArrowGrey), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF(
        {centre + QPointF(-5, -2.5), centre + QPointF(0, 2.5), centre + QPointF(5, -2.5)}));
  }
};

}  // namespace

TFrmLogin_check::TFrmLogin_check(QWidget* parent) : QDialog(parent) {
  setObjectName("TFrmLogin_check");
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setWindowTitle(QApplication::applicationDisplayName());
  setFixedSize(kWidth, kHeight);

  const QString hint =
      QString::fromUtf8("输入企业税号，或选择登陆过的企业（三证合一或五证合一的输入新税号）");
  // With these numbers the fields start at x = 372 + 20 = 392 and are 782 - 392 - 20 = 370 px
  // wide.
  const int left = kBannerWidth + kFieldMargin;
  const int field_width = kWidth - left - kFieldMargin;

  auto* title = new QLabel(QString::fromUtf8("企业登录"), this);
  title->setGeometry(left, 78, field_width, 36);
  title->setStyleSheet("font-size: 22px; font-weight: bold; color: #1F2D3D;");

  lbl_user_ = new QLabel(QString::fromUtf8("账号"), this);
  lbl_user_->setObjectName("lbl_user");
  lbl_user_->setGeometry(left, 140, field_width, 22);
  lbl_user_->setToolTip(hint);

  cbb_qy_ = new AccountCombo(this);
  cbb_qy_->setObjectName("cbb_qy");
  cbb_qy_->setEditable(true);
  // NoInsert keeps typed taxpayer ids out of the list; only FillEnterprises adds items.
  cbb_qy_->setInsertPolicy(QComboBox::NoInsert);
  cbb_qy_->setGeometry(left, 166, field_width, 36);
  cbb_qy_->lineEdit()->setPlaceholderText(QString::fromUtf8("纳税人识别号"));
  cbb_qy_->setToolTip(hint);
  cbb_qy_->setView(new QListView(cbb_qy_));

  lbl_pwd_ = new QLabel(QString::fromUtf8("密码"), this);
  lbl_pwd_->setObjectName("lbl_pwd");
  lbl_pwd_->setGeometry(left, 220, field_width, 22);

  edt_pwd_ = new QLineEdit(this);
  edt_pwd_->setObjectName("edt_pwd");
  edt_pwd_->setEchoMode(QLineEdit::Password);
  edt_pwd_->setPlaceholderText(QString::fromUtf8("电子税务局登录密码"));
  edt_pwd_->setGeometry(left, 246, field_width, 36);

  RzBmpButton1_ = new QPushButton(QString::fromUtf8("登  录"), this);
  RzBmpButton1_->setObjectName("RzBmpButton1");
  RzBmpButton1_->setGeometry(left, 316, field_width, 40);
  RzBmpButton1_->setAutoDefault(false);
  RzBmpButton1_->setCursor(Qt::PointingHandCursor);

  RzBmpButton2_ = new QPushButton(QString::fromUtf8("✕"), this);
  RzBmpButton2_->setObjectName("RzBmpButton2");
  RzBmpButton2_->setGeometry(kWidth - 40, 8, 32, 28);
  RzBmpButton2_->setAutoDefault(false);
  RzBmpButton2_->setFlat(true);
  RzBmpButton2_->setCursor(Qt::PointingHandCursor);

  // The password box shows "◆" (U+25C6) per character; both boxes keep their blue frame
  // whether hot or not.
  setStyleSheet(QString(R"(
    QLabel { color: #475669; font-size: 14px; }
    QComboBox, QLineEdit { border: 1px solid %1; border-radius: 3px; padding: 0 8px;
                           font-size: 14px; background: white; }
    QComboBox:hover, QLineEdit:hover, QComboBox:focus, QLineEdit:focus { border: 1px solid %1; }
    QComboBox QLineEdit { border: none; padding: 0; }
    QComboBox::drop-down { border: none; width: 24px; }
    QLineEdit#edt_pwd { lineedit-password-character: 9670; }
    QPushButton#RzBmpButton1 { background: %1; color: white; border: none; border-radius: 3px;
                               font-size: 16px; }
    QPushButton#RzBmpButton1:hover { background: #2B8FE0; }
    QPushButton#RzBmpButton1:disabled { background: #9CCBF3; }
    QPushButton#RzBmpButton2 { color: #8492A6; font-size: 16px; border: none; }
    QPushButton#RzBmpButton2:hover { color: #F56C6C; }
  )")
                    .arg(kFrameBlue));

  // The filters let Enter move from the combo to the password box and submit from the password
  // box; the line edit is watched too because it receives the key presses while typing.
  cbb_qy_->lineEdit()->installEventFilter(this);
  cbb_qy_->installEventFilter(this);
  edt_pwd_->installEventFilter(this);
  connect(RzBmpButton1_, &QPushButton::clicked, this, [this] { RzBmpButton1Click(); });
  connect(RzBmpButton2_, &QPushButton::clicked, this, [this] { reject(); });

  // Centres the window on the primary screen's available area; it keeps its default position if
  // there is no screen.
  if (QScreen* screen = QApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

// Each item shows the choice's text and carries its qyid as item data. On failure the error goes
// to the active window, and nothing in the combo is touched.
bool TFrmLogin_check::FillEnterprises() {
  std::vector<bureau::LoginChoice> choices;
  std::string error;
  if (!bureau::LoadLoginChoices(&choices, &error)) {
    base::ShowMsg(RefOf(QApplication::activeWindow()), bureau::LoginChoicesErrorText(error));
    return false;
  }
  cbb_qy_->clear();
  for (const auto& choice : choices) cbb_qy_->addItem(Q(choice.text), Q(choice.qyid));
  // Selects the first known enterprise, or leaves the box empty when there are none.
  cbb_qy_->setCurrentIndex(cbb_qy_->count() > 0 ? 0 : -1);
  cbb_qy_->lineEdit()->setCursorPosition(0);  // the taxpayer id stays in sight
  FitDropDown();
  return true;
}

// Lets DropDownSizeOf widen the list beyond the combo when item texts are long. The available room
// is measured from the combo's left edge to the screen's right edge, less 25 px. For example, a
// combo at global x 700 on a screen whose right edge is 1919 gets 1194 px. The horizontal scroll
// bar is turned on only when the size calls for it.
void TFrmLogin_check::FitDropDown() {
  std::vector<std::string> items;
  for (int i = 0; i < cbb_qy_->count(); ++i) items.push_back(cbb_qy_->itemText(i).toStdString());
  int room = cbb_qy_->width();
  if (QScreen* screen = QApplication::primaryScreen()) {
    room = screen->availableGeometry().right() - cbb_qy_->mapToGlobal(QPoint(0, 0)).x() - 25;
  }
  bureau::DropDownSize size = bureau::DropDownSizeOf(
      items, cbb_qy_->fontMetrics().height(), cbb_qy_->width(), cbb_qy_->maxVisibleItems(), room);
  cbb_qy_->view()->setMinimumWidth(size.width);
  cbb_qy_->view()->setHorizontalScrollBarPolicy(size.horizontal_scroll ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
}

// The previous current window is remembered so done can restore it. Focus starts on the login
// button, and any wait message is cleared.
void TFrmLogin_check::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  caller_ = CurrentWindow();
  SetCallerWindow(caller_);
  SetCurrentWindow(this);
  RzBmpButton1_->setFocus();
  base::Ui().ShowWaitMsg({});
}

void TFrmLogin_check::done(int result) {
  // This covers reject from the close button, the Escape key and the deferred kClose as well.
  if (busy_) return;  // the verification is still running
  SetCurrentWindow(caller_);
  QDialog::done(result);
}

void TFrmLogin_check::RzBmpButton1Click() {
  if (busy_) return;
  const std::string text = cbb_qy_->currentText().toStdString();
  const std::string password = edt_pwd_->text().toStdString();
  // Input errors put the focus on the field to fix; CheckLoginInput is given the dialog, so it can
  // report the error to the user there.
  switch (bureau::CheckLoginInput(text, password, RefOf(this))) {
    case bureau::LoginInput::kNoEnterprise:
      cbb_qy_->setFocus();
      return;
    case bureau::LoginInput::kNoPassword:
      edt_pwd_->setFocus();
      return;
    case bureau::LoginInput::kOk:
      break;
  }
  // While VerifyLogin runs, busy_ makes a second click and any close attempt return early. The
  // combo and button are greyed, and both are restored whatever the outcome.
  busy_ = true;
  cbb_qy_->setEnabled(false);
  RzBmpButton1_->setEnabled(false);
  std::string qyid;
  bool ok = bureau::VerifyLogin(text, password, RefOf(this), &qyid);
  cbb_qy_->setEnabled(true);
  RzBmpButton1_->setEnabled(true);
  busy_ = false;
  if (ok) {
    GFs_qyid_ = qyid;
    accept();
  } else {
    // On a failed verification the password is selected, so retyping replaces it.
    edt_pwd_->selectAll();
    edt_pwd_->setFocus();
  }
}

// kShowText is passed to the parent's top-level window as the same notice when there is one other
// than this dialog; otherwise it is shown here. kClose rejects on the next loop turn instead of
// inside the event handler. Every FormResultEvent is consumed; other events go to QDialog.
bool TFrmLogin_check::event(QEvent* event) {
  if (event->type() == FormResultEvent::EventType()) {
    auto* notice = static_cast<FormResultEvent*>(event);
    if (notice->code() == base::NoticeCode::kShowText) {
      QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
      if (owner && owner != this) {
        base::Ui().Notify(RefOf(owner), base::NoticeCode::kShowText, notice->text().toStdString());
      } else {
        base::ShowMsg(RefOf(this), notice->text().toStdString());
      }
    } else if (notice->code() == base::NoticeCode::kClose) {
      QTimer::singleShot(0, this, [this] { reject(); });
    }
    return true;
  }
  return QDialog::event(event);
}

// Only Return or Enter in the two watched inputs are consumed; every other key and widget falls
// through.
bool TFrmLogin_check::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (watched == edt_pwd_) {
        RzBmpButton1_->click();
        return true;
      }
      if (watched == cbb_qy_ || watched == cbb_qy_->lineEdit()) {
        edt_pwd_->setFocus();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Paints white, then a diagonal dark-to-frame-blue gradient over the banner, faint rings, the
// titles and the application name. A one-pixel grey border goes around the whole window.
void TFrmLogin_check::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), Qt::white);
  QRect banner(0, 0, kBannerWidth, kHeight);
  QLinearGradient fill(banner.topLeft(), banner.bottomRight());
  fill.setColorAt(0, QColor("#1565C0"));
  fill.setColorAt(1, QColor(kFrameBlue));
  painter.fillRect(banner, fill);
  // A few soft rings stand in for the banner picture.
  painter.setPen(QPen(QColor(255, 255, 255, 40), 2));
  // Four rings of radius 60, 120, 180 and 240 are centred 40 px inside the banner's bottom-right
  // corner.
  for (int r = 60; r <= 240; r += 60)
    painter.drawEllipse(QPoint(kBannerWidth - 40, kHeight - 40), r, r);
  painter.setPen(Qt::white);
  QFont font = this->font();
  font.setPixelSize(26);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(36, 150, kBannerWidth - 60, 40), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8("电子税务局"));
  font.setPixelSize(18);
  font.setBold(false);
  painter.setFont(font);
  painter.drawText(QRect(36, 196, kBannerWidth - 60, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8("税源数据采集与申报客户端"));
  font.setPixelSize(12);
  painter.setFont(font);
  painter.setPen(QColor(255, 255, 255, 200));
  painter.drawText(QRect(36, kHeight - 50, kBannerWidth - 60, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QApplication::applicationDisplayName());
  painter.setPen(QColor("#DCDFE6"));
  // The rectangle is shrunk by one pixel so the right and bottom border lines fall inside the
  // widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFrmLogin_check::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // The offset from the window's top-left to the cursor keeps the grabbed point under the cursor
    // while moving.
    drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  }
  QDialog::mousePressEvent(event);
}

void TFrmLogin_check::mouseMoveEvent(QMouseEvent* event) {
  // The background drags the borderless window.
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - drag_offset_);
  QDialog::mouseMoveEvent(event);
}

// A failed fill or a cancelled dialog gives a default LoginResult. Otherwise the session's qyid is
// set before the result is built, so it carries the session's login id for that enterprise.
start::LoginResult LoginDialogGate::ShowLogin() {
  TFrmLogin_check dialog;
  if (!dialog.FillEnterprises()) return {};
  if (dialog.exec() != QDialog::Accepted) return {};
  bureau::Session().SetQyid(dialog.GFs_qyid());
  return {true, dialog.GFs_qyid(), bureau::Session().LoginId()};
}

void LoginDialogGate::SelectEnterprise(const std::string& qyid) {
  bureau::Session().SetQyid(qyid);
  bureau::SelectEnterprise(qyid);
}

}  // namespace mbtq::gui
