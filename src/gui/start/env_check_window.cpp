/*
 * Runs the start-up environment check on a worker thread behind a modal dialog that is never drawn
 * on screen. Showing it starts a 500 ms timer. The first tick launches the worker; each later tick
 * turns the check's current phase and a tick count into the label text and, when enabled, the wait
 * message. When Run returns, the worker queues a timer stop and done(0) on the GUI thread, which
 * ends exec. FormResultEvent notices show a message box or record the update's end, possibly
 * exiting the application.
 */
#include "gui/start/env_check_window.h"

#include <QApplication>
#include <QMessageBox>

#include "core/bureau/session.h"
#include "gui/kit/form_result_event.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/wait_window.h"

namespace mbtq::gui {

TF_ts::TF_ts(std::filesystem::path app_dir, std::filesystem::path updater_dir, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint),
      lbl_ts_(new QLabel(QString::fromUtf8("正在检测运行环境"), this)),
      Timer1(new QTimer(this)),
      check_(std::move(app_dir), std::move(updater_dir)) {
  setObjectName("F_ts");
  setFixedSize(309, 88);
  lbl_ts_->setObjectName("lbl_ts");
  lbl_ts_->setAlignment(Qt::AlignCenter);
  // The user follows the phases through the wait message; this window stays unseen.
  setWindowOpacity(0.0);
  setAttribute(Qt::WA_DontShowOnScreen);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, &TF_ts::Timer1Timer);
}

TF_ts::~TF_ts() {
  Timer1->stop();
  // Joining here ensures the worker's Run has returned before check_ and the timer go away.
  if (hThread_server.joinable()) hThread_server.join();
  SetCurrentWindow(previous_window_);
}

void TF_ts::showEvent(QShowEvent* event) {
  previous_window_ = CurrentWindow();
  SetCurrentWindow(this);
  lbl_ts_->setGeometry(0, 30, width(), 28);
  b_do_ = false;
  i_count_ = 0;
  QDialog::showEvent(event);
  Timer1->start();
}

void TF_ts::Timer1Timer() {
  if (!b_do_) {
    b_do_ = true;
    // b_do_ makes only the first tick start the worker; it is reset in showEvent, so each showing
    // starts one check.
    hThread_server = std::thread([this] {
      b_update_end_ = false;
      check_.Run();
      QMetaObject::invokeMethod(
          this,
          [this] {
            Timer1->stop();
            // Queued to the GUI thread because timers and done must not be touched from the
            // worker.
            done(0);
          },
          Qt::QueuedConnection);
    });
    return;
  }
  QString text = Q(start::ProgressText(check_.phase(), i_count_));
  lbl_ts_->setText(text);
  if (bureau::Session().Flags().wait_display) TFrmWait_show::ShowWaitMsg(text);
  ++i_count_;
}

bool TF_ts::event(QEvent* event) {
  if (event->type() != FormResultEvent::EventType()) return QDialog::event(event);
  auto* notice = static_cast<FormResultEvent*>(event);
  if (notice->code() == base::NoticeCode::kShowText) {
    // The wait message is hidden and suspended while the box is open, so timer ticks cannot redraw
    // it over the box.
    bureau::Session().Flags().wait_display = false;
    TFrmWait_show::ShowWaitMsg({});
    QMessageBox::information(this, QString::fromUtf8("系统提示"), notice->text());
    bureau::Session().Flags().wait_display = true;
  } else if (notice->code() == base::NoticeCode::kUpdateEnded) {
    b_update_end_ = true;
    if (notice->text() == "close") {
      bureau::Session().Flags().terminating = true;
      QApplication::exit(0);
    }
  }
  return true;
}

}  // namespace mbtq::gui
