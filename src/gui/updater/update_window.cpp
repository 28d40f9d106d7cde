/*
 * Builds the updater window and serves as the UpdaterView of the UpdaterFlow it owns; the flow
 * decides what the window shows through the view methods. The first showing centres the window and
 * arms a single-shot 1.5 s timer that calls Check. StartCountdown runs a 1 s timer that calls
 * Tick, the update button starts the download, and closing is allowed only when the flow says so.
 * The destructor stops both timers and, unless disabled, runs the flow's exit steps with the
 * recorded updater file and pid.
 */
#include "gui/updater/update_window.h"

#include <unistd.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/platform/paths.h"
#include "core/update/exit_steps.h"
#include "gui/kit/qt_text.h"

namespace mbtq::gui {

// A vertical dark-to-light blue gradient with the updater title in 30 px bold text, centred.
QPixmap BuiltInPicture(int width, int height) {
  QPixmap picture(width, height);
  QPainter painter(&picture);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, QColor(0x1e, 0x5a, 0xa8));
  sky.setColorAt(1, QColor(0x8c, 0xc4, 0xf0));
  painter.fillRect(picture.rect(), sky);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(30);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(picture.rect(), Qt::AlignCenter, Q(update::kUpdaterTitle));
  return picture;
}

// The flags give a window with a title bar, system menu, minimise and close buttons but no
// maximise. flow_ is declared after updater_dir_, so the directory is already set when the flow is
// built.
TF_update::TF_update(std::filesystem::path updater_dir, bool kill, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      updater_dir_(std::move(updater_dir)),
      updater_file_(platform::ExecutableName()),
      updater_pid_(getpid()),
      flow_(std::make_unique<update::UpdaterFlow>(updater_dir_, kill, this)) {
  setObjectName("TF_update");
  setWindowTitle(Q(update::kUpdaterTitle));
  setAccessibleName(Q(update::kUpdaterTitle));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  // Two 431 x 251 picture pages: "Default" for a picture from the updater directory and "New" for
  // the built-in one; FormCreate picks the page.
  Notebook1_ = new QStackedWidget(this);
  Notebook1_->setObjectName("Notebook1");
  Notebook1_->setFixedSize(kWidth, 251);
  WebBrowser1_ = new QLabel(Notebook1_);
  WebBrowser1_->setObjectName("Default");
  WebBrowser1_->setAccessibleName(QString::fromUtf8("背景图片"));
  WebBrowser1_->setAlignment(Qt::AlignCenter);
  Image1_ = new QLabel(Notebook1_);
  Image1_->setObjectName("New");
  Image1_->setAccessibleName(Q(update::kUpdaterTitle));
  Image1_->setScaledContents(true);
  Image1_->setPixmap(BuiltInPicture(kWidth, 251));
  Notebook1_->addWidget(WebBrowser1_);
  Notebook1_->addWidget(Image1_);
  root->addWidget(Notebook1_);

  Gauge_process_ = new QProgressBar(this);
  Gauge_process_->setObjectName("Gauge_process");
  Gauge_process_->setAccessibleName(QString::fromUtf8("下载进度"));
  Gauge_process_->setFixedHeight(19);
  Gauge_process_->setTextVisible(false);
  Gauge_process_->setRange(0, 100);
  Gauge_process_->setStyleSheet(
      "QProgressBar { background: #fff8dc; border: 1px solid #c0c0c0; }"
      "QProgressBar::chunk { background: #1e5aa8; }");
  root->addWidget(Gauge_process_);

  auto* Panel3 = new QWidget(this);
  Panel3->setObjectName("Panel3");
  Panel3->setFixedHeight(39);
  auto* row = new QHBoxLayout(Panel3);
  row->setContentsMargins(8, 4, 8, 4);
  lbl_ts_ = new QLabel(Q(update::kFetchingText), Panel3);
  lbl_ts_->setObjectName("lbl_ts");
  lbl_ts_->setStyleSheet("color: #0000ff;");
  lbl_ts_->setToolTip(QString::fromUtf8("双击显示或隐藏日志"));
  // Double-clicking the status line toggles the log area through eventFilter.
  lbl_ts_->installEventFilter(this);
  btn_up_ = new QPushButton(QString::fromUtf8("立即更新"), Panel3);
  btn_up_->setObjectName("btn_up");
  btn_up_->hide();
  bt_close_ = new QPushButton(QString::fromUtf8("关闭"), Panel3);
  bt_close_->setObjectName("bt_close");
  row->addWidget(lbl_ts_, 1);
  row->addWidget(btn_up_);
  row->addWidget(bt_close_);
  root->addWidget(Panel3);

  pnl_log_ = new QWidget(this);
  pnl_log_->setObjectName("pnl_log");
  auto* log_layout = new QVBoxLayout(pnl_log_);
  log_layout->setContentsMargins(0, 0, 0, 0);
  Memo1_ = new QPlainTextEdit(pnl_log_);
  Memo1_->setObjectName("Memo1");
  Memo1_->setAccessibleName(QString::fromUtf8("升级日志"));
  Memo1_->setReadOnly(true);
  Memo1_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  log_layout->addWidget(Memo1_);
  root->addWidget(pnl_log_, 1);

  TmCheck_ = new QTimer(this);
  TmCheck_->setObjectName("TmCheck");
  TmCheck_->setInterval(1500);
  // The check runs once, 1.5 s after the first showing; Timer1 repeats every second while the
  // countdown runs.
  TmCheck_->setSingleShot(true);
  Timer1_ = new QTimer(this);
  Timer1_->setObjectName("Timer1");
  Timer1_->setInterval(1000);

  connect(TmCheck_, &QTimer::timeout, this, [this] { flow_->Check(); });
  connect(Timer1_, &QTimer::timeout, this, [this] { flow_->Tick(); });
  connect(btn_up_, &QPushButton::clicked, this, [this] { flow_->StartDownload(); });
  connect(bt_close_, &QPushButton::clicked, this, [this] { close(); });
  FormCreate();
}

TF_update::~TF_update() {
  // The timers stop first, so no Check or Tick fires while the exit steps run.
  TmCheck_->stop();
  Timer1_->stop();
  if (run_exit_steps_) {
    flow_->Exit(updater_file_, updater_pid_);
  }
  flow_.reset();
}

void TF_update::FormCreate() {
  std::error_code ec;
  // The working directory becomes the updater directory; a failure is ignored.
  std::filesystem::current_path(updater_dir_, ec);
  pnl_log_->hide();
  setFixedSize(kWidth, kHeight);
  bt_close_->setEnabled(true);
  const std::filesystem::path picture = update::BackgroundPicture(updater_dir_);
  QPixmap pixmap;
  // The loaded picture is scaled to cover the whole 431 x 251 page. With no picture path, or a
  // picture that fails to load, the built-in page is shown.
  if (!picture.empty() && pixmap.load(QPath(picture))) {
    WebBrowser1_->setPixmap(
        pixmap.scaled(kWidth, 251, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    Notebook1_->setCurrentWidget(WebBrowser1_);
  } else {
    Notebook1_->setCurrentWidget(Image1_);
  }
}

void TF_update::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Later showings, for example after a minimise, neither re-centre the window nor start a second
  // check.
  if (shown_once_) return;
  shown_once_ = true;
  if (QScreen* desktop = screen()) move(desktop->availableGeometry().center() - rect().center());
  TmCheck_->start();
}

void TF_update::closeEvent(QCloseEvent* event) {
  // Every close goes through this check: the close button, CloseWindow and the window manager.
  if (flow_->CanClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool TF_update::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbl_ts_ && event->type() == QEvent::MouseButtonDblClick) {
    ShowLog(!log_shown_);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TF_update::SetStatus(const std::string& text) { lbl_ts_->setText(Q(text)); }

// A maximum above 2^30 switches to a scale of 1024. For example, 2147483648 bytes gives a range of
// 0 to 2097152. Positions are clamped to the maximum, and a maximum of 0 becomes a range of 0 to
// 1, so the bar never gets an empty range. The scale is worked out again on each call.
void TF_update::SetGauge(int64_t position, int64_t maximum) {
  // QProgressBar counts in int; large packages are shown in kilobytes.
  gauge_scale_ = maximum > (1LL << 30) ? 1024 : 1;
  Gauge_process_->setRange(0, static_cast<int>(std::max<int64_t>(maximum, 1) / gauge_scale_));
  Gauge_process_->setValue(static_cast<int>(std::min(position, maximum) / gauge_scale_));
}

void TF_update::SetCloseEnabled(bool enabled) { bt_close_->setEnabled(enabled); }

void TF_update::SetUpButton(bool shown) {
  // The button is shown and enabled together, so a hidden button cannot be triggered.
  btn_up_->setVisible(shown);
  btn_up_->setEnabled(shown);
}

void TF_update::AppendLog(const std::string& line) { Memo1_->appendPlainText(Q(line)); }

void TF_update::ShowLog(bool shown) {
  log_shown_ = shown;
  pnl_log_->setVisible(shown);
  // The window grows from 340 to 540 px high to make room for the log and shrinks back when the
  // log is hidden.
  setFixedSize(kWidth, shown ? kHeightWithLog : kHeight);
}

void TF_update::ScrollLogToEnd() {
  Memo1_->verticalScrollBar()->setValue(Memo1_->verticalScrollBar()->maximum());
}

void TF_update::StartCountdown() { Timer1_->start(); }

void TF_update::StopCountdown() { Timer1_->stop(); }

void TF_update::CloseWindow() { close(); }

}  // namespace mbtq::gui
