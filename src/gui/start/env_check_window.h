// Gate 1: an invisible modal window whose worker does the start-up maintenance while its
// timer feeds the phase texts to the wait message.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <thread>

#include "core/start/env_check.h"

namespace mbtq::gui {

class TF_ts : public QDialog {
  Q_OBJECT
 public:
  TF_ts(std::filesystem::path app_dir, std::filesystem::path updater_dir,
        QWidget* parent = nullptr);
  ~TF_ts() override;

  QLabel* lbl_ts() const { return lbl_ts_; }
  bool b_update_end() const { return b_update_end_; }
  int i_count() const { return i_count_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Timer1Timer();

  QLabel* lbl_ts_;
  QTimer* Timer1;
  bool b_do_ = false;
  std::atomic<bool> b_update_end_{false};
  int i_count_ = 0;
  start::EnvCheck check_;
  std::thread hThread_server;
  QPointer<QWidget> previous_window_;
};

}  // namespace mbtq::gui
