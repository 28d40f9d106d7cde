#include "gui/kit/qt_ui_port.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "gui/kit/form_launcher.h"
#include "gui/kit/wait_window.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {
namespace {

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::Icon IconOf(base::MsgIcon icon) {
  switch (icon) {
    case base::MsgIcon::kInformation:
      return QMessageBox::Information;
    case base::MsgIcon::kWarning:
      return QMessageBox::Warning;
    case base::MsgIcon::kError:
      return QMessageBox::Critical;
    case base::MsgIcon::kQuestion:
      return QMessageBox::Question;
    case base::MsgIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

base::MsgAnswer QtUiPort::ShowMessage(base::WindowRef owner, const base::MsgBox& box) {
  QMessageBox dialog(IconOf(box.icon), Q(box.caption), Q(box.text), QMessageBox::NoButton,
                     WidgetOf(owner));
  switch (box.buttons) {
    case base::MsgButtons::kOk:
      dialog.setStandardButtons(QMessageBox::Ok);
      break;
    case base::MsgButtons::kOkCancel:
      dialog.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case base::MsgButtons::kYesNo:
      dialog.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
  }
  if (box.topmost) dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  switch (dialog.exec()) {
    case QMessageBox::Ok:
      return base::MsgAnswer::kOk;
    case QMessageBox::Yes:
      return base::MsgAnswer::kYes;
    case QMessageBox::No:
      return base::MsgAnswer::kNo;
    default:
      return base::MsgAnswer::kCancel;
  }
}

void QtUiPort::ShowWaitMsg(std::string_view text) { TFrmWait_show::ShowWaitMsg(Q(text)); }

void QtUiPort::PumpEvents() { QCoreApplication::processEvents(); }

bool QtUiPort::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  if (done()) return true;
  QElapsedTimer elapsed;
  elapsed.start();
  QEventLoop loop;
  QTimer poll;
  bool held = false;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    held = done();
    if (held || elapsed.elapsed() >= limit.count()) loop.quit();
  });
  poll.start(5);
  loop.exec();
  return held;
}

void QtUiPort::PostToMain(std::function<void()> job) {
  QMetaObject::invokeMethod(qApp, std::move(job), Qt::QueuedConnection);
}

bool QtUiPort::IsMainThread() const { return qApp && QThread::currentThread() == qApp->thread(); }

void QtUiPort::Notify(base::WindowRef window, base::NoticeCode code, std::string_view text) {
  NotifyWindow(ObjectOf(window), Q(text), code);
}

}  // namespace mbtq::gui
