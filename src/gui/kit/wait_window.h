// The process-wide wait message: a small borderless always-on-top window with an animated
// picture and one line of text. Ten clicks on the text hide it.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

class QMovie;
class QTimer;

namespace mbtq::gui {

// The animation drawn when no "waiting.gif" is at hand: a ring of fading dots.
class WaitSpinner : public QWidget {
  Q_OBJECT
 public:
  explicit WaitSpinner(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer* timer_;
  int step_ = 0;
};

class TFrmWait_show : public QWidget {
  Q_OBJECT
 public:
  // Non-empty text shows the window with it; empty text hides it.
  static void ShowWaitMsg(const QString& text);
  // The one instance, or null before the first use.
  static TFrmWait_show* Instance();
  // In a debugging run the text goes to standard error instead of a window.
  static void SetDebugRun(bool on);

  QLabel* Label1() const { return label_; }
  QWidget* Image1() const { return image_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TFrmWait_show();
  void PlaceImage();

  QWidget* image_ = nullptr;
  QLabel* label_ = nullptr;
  QMovie* movie_ = nullptr;
  int clicks_ = 0;
  static QPointer<TFrmWait_show> instance_;
  static bool debug_run_;
};

}  // namespace mbtq::gui
