// The updater's window TF_update: picture, progress, status line, buttons and the log area;
// what it shows is decided by the core's UpdaterFlow.
#pragma once

#include <sys/types.h>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <memory>

#include "core/update/updater_flow.h"

namespace mbtq::gui {

class TF_update : public QWidget, public update::UpdaterView {
  Q_OBJECT
 public:
  static constexpr int kWidth = 431;
  static constexpr int kHeight = 340;
  static constexpr int kHeightWithLog = 540;

  // `updater_dir` holds LocalConf.ini; `kill` comes from the command line.
  TF_update(std::filesystem::path updater_dir, bool kill, QWidget* parent = nullptr);
  ~TF_update() override;

  update::UpdaterFlow& flow() { return *flow_; }
  QStackedWidget* Notebook1() const { return Notebook1_; }
  QProgressBar* Gauge_process() const { return Gauge_process_; }
  QLabel* lbl_ts() const { return lbl_ts_; }
  QPushButton* btn_up() const { return btn_up_; }
  QPushButton* bt_close() const { return bt_close_; }
  QPlainTextEdit* Memo1() const { return Memo1_; }
  QWidget* pnl_log() const { return pnl_log_; }
  QTimer* TmCheck() const { return TmCheck_; }
  QTimer* Timer1() const { return Timer1_; }
  bool log_shown() const { return log_shown_; }
  // Whether the exit steps run when the window goes (off for windows that never checked).
  void SetRunExitSteps(bool run) { run_exit_steps_ = run; }
  // The process the self-replacement waits for (this one by default).
  void SetUpdaterProcess(std::string file_name, pid_t pid) {
    updater_file_ = std::move(file_name);
    updater_pid_ = pid;
  }

  // UpdaterView
  void SetStatus(const std::string& text) override;
  void SetGauge(int64_t position, int64_t maximum) override;
  void SetCloseEnabled(bool enabled) override;
  void SetUpButton(bool shown) override;
  void AppendLog(const std::string& line) override;
  void ShowLog(bool shown) override;
  void ScrollLogToEnd() override;
  void StartCountdown() override;
  void StopCountdown() override;
  void CloseWindow() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();

  std::filesystem::path updater_dir_;
  std::string updater_file_;
  pid_t updater_pid_;
  std::unique_ptr<update::UpdaterFlow> flow_;
  QStackedWidget* Notebook1_;
  QLabel* WebBrowser1_;
  QLabel* Image1_;
  QProgressBar* Gauge_process_;
  QLabel* lbl_ts_;
  QPushButton* btn_up_;
  QPushButton* bt_close_;
  QWidget* pnl_log_;
  QPlainTextEdit* Memo1_;
  QTimer* TmCheck_;
  QTimer* Timer1_;
  bool log_shown_ = false;
  bool shown_once_ = false;
  bool run_exit_steps_ = true;
  // Progress steps scale into the bar's int range.
  int64_t gauge_scale_ = 1;
};

// The built-in picture of page "New".
QPixmap BuiltInPicture(int width, int height);

}  // namespace mbtq::gui
