/*
 * Shows one process-wide wait window: a borderless, always-on-top tool window with a picture above
 * one centred line of blue text. ShowWaitMsg creates the window on first use, or again after it
 * was destroyed, since the QPointer then reads null. It resets the click count, sets the text and
 * the accessible name, and hides the window when the text is empty. The picture is "waiting.gif"
 * when that file loads, otherwise a WaitSpinner that a timer moves on every 80 ms. The label's
 * event filter counts presses and hides the window on the tenth; in a debugging run the text only
 * goes to standard error.
 */
#include "gui/kit/wait_window.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <cstdio>

#include "gui/kit/qt_text.h"

namespace mbtq::gui {

namespace {
// The label starts at y = 72, so the picture is centred in the 72-pixel band above it.
constexpr int kWidth = 451;
constexpr int kHeight = 131;
constexpr int kLabelTop = 72;
constexpr int kClicksToHide = 10;
constexpr int kSpinnerSize = 60;
// One dot per timer tick, so a full turn takes 12 × 80 = 960 ms.
constexpr int kSpinnerDots = 12;
// The drawn animation reads as one to assistive tools.
QAccessibleInterface* SpinnerFactory(const QString& class_name, QObject* object) {
  // QAccessible asks every installed factory about each class name; a null answer leaves other
  // classes to the other factories and the default interfaces.
  if (class_name == QLatin1String("mbtq::gui::WaitSpinner") && object && object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Animation);
  return nullptr;
}

}  // namespace

QPointer<TFrmWait_show> TFrmWait_show::instance_;
bool TFrmWait_show::debug_run_ = false;

WaitSpinner::WaitSpinner(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
  // The function-local static installs the factory once, however many spinners are built.
  static const bool installed = (QAccessible::installFactory(SpinnerFactory), true);
  (void)installed;
  setAccessibleName(QString::fromUtf8("正在处理"));
  setFixedSize(kSpinnerSize, kSpinnerSize);
  setAttribute(Qt::WA_TranslucentBackground);
  connect(timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % kSpinnerDots;
    update();
  });
  timer_->start(80);
}

void WaitSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(width() / 2.0, height() / 2.0);
  // With the fixed 60-pixel size the radius is 30 − 7 = 23, so a dot of radius 4.5 reaches 27.5
  // and stays inside the widget.
  const double radius = width() / 2.0 - 7;
  for (int i = 0; i < kSpinnerDots; ++i) {
    // The dot at the current step is darkest; the ones behind it fade out.
    int age = (step_ - i + kSpinnerDots) % kSpinnerDots;
    QColor color(30, 100, 220);
    color.setAlphaF(1.0 - age / static_cast<double>(kSpinnerDots));
    double angle = 2 * M_PI * i / kSpinnerDots;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(radius * std::cos(angle), radius * std::sin(angle)), 4.5, 4.5);
  }
}

TFrmWait_show::TFrmWait_show()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
  setObjectName("FrmWait_show");
  setFixedSize(kWidth, kHeight);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  QPainterPath rounded;
  // The mask is built from a polygon, so the corners are cut without antialiasing.
  rounded.addRoundedRect(QRectF(1, 1, kWidth - 2, kHeight - 2), 10, 10);
  setMask(QRegion(rounded.toFillPolygon().toPolygon()));

  // The relative path resolves against the working directory; the movie is parented to the window
  // even when it goes unused.
  movie_ = new QMovie("waiting.gif", QByteArray(), this);
  if (QFile::exists("waiting.gif") && movie_->isValid()) {
    auto* picture = new QLabel(this);
    picture->setAttribute(Qt::WA_TranslucentBackground);
    picture->setMovie(movie_);
    movie_->start();
    picture->resize(movie_->currentImage().size());
    image_ = picture;
  } else {
    image_ = new WaitSpinner(this);
  }
  image_->setObjectName("Image1");
  PlaceImage();

  label_ = new QLabel(this);
  label_->setObjectName("Label1");
  label_->setGeometry(4, kLabelTop, 443, 55);
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  QFont font("宋体");
  font.setPixelSize(19);
  label_->setFont(font);
  QPalette label_pal = label_->palette();
  label_pal.setColor(QPalette::WindowText, Qt::blue);
  label_->setPalette(label_pal);
  label_->installEventFilter(this);

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void TFrmWait_show::PlaceImage() {
  // Example: a 60×60 spinner lands at x = (451 − 60) / 2 = 195, y = (72 − 60) / 2 = 6; a picture
  // taller than 72 pixels is pinned to y = 0.
  image_->move((kWidth - image_->width()) / 2, std::max(0, (kLabelTop - image_->height()) / 2));
}

bool TFrmWait_show::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_ && event->type() == QEvent::MouseButtonPress) {
    // The press is still passed on, not consumed.
    if (++clicks_ >= kClicksToHide) hide();
  }
  return QWidget::eventFilter(watched, event);
}

TFrmWait_show* TFrmWait_show::Instance() { return instance_.data(); }

void TFrmWait_show::SetDebugRun(bool on) { debug_run_ = on; }

void TFrmWait_show::ShowWaitMsg(const QString& text) {
  if (debug_run_) {
    std::fprintf(stderr, "showWaitMsg_App=======%s\n", text.toUtf8().constData());
    return;
  }
  try {
    // Creating the window before the text is set lets the first message and later messages take
    // the same path.
    if (!instance_) instance_ = new TFrmWait_show();
    TFrmWait_show* window = instance_.data();
    window->clicks_ = 0;
    window->label_->setText(text);
    // A screen reader names the window by what it waits for.
    window->setAccessibleName(text);
    // The window is only hidden, never deleted, so the next message reuses it.
    if (text.isEmpty()) {
      window->hide();
      return;
    }
    if (!window->isVisible()) window->show();
    // repaint paints at once, so the text shows even if the caller blocks the event loop right
    // after.
    window->repaint();
    window->raise();
  } catch (const std::exception& e) {
    QMessageBox::information(nullptr, QString::fromUtf8("系统提示"), Q(e.what()));
  }
}

}  // namespace mbtq::gui
