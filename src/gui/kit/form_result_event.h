// The window notice WM_FORM_RESULT (1148) as a Qt event: a code and a text, delivered
// synchronously with QCoreApplication::sendEvent, and the notices every receiver shares.
#pragma once

#include <QEvent>
#include <QString>
#include <QWidget>

#include "core/base/notice_code.h"

namespace mbtq::gui {

inline constexpr int WM_FORM_RESULT = 1148;

class FormResultEvent : public QEvent {
 public:
  static QEvent::Type EventType() {
    return static_cast<QEvent::Type>(QEvent::User + (WM_FORM_RESULT - 1024));
  }
  FormResultEvent(base::NoticeCode code, QString text)
      : QEvent(EventType()), code_(code), text_(std::move(text)) {}
  base::NoticeCode code() const { return code_; }
  const QString& text() const { return text_; }

 private:
  base::NoticeCode code_;
  QString text_;
};

// Sends WM_FORM_RESULT and returns when the receiver has handled it. A null window is
// ignored; a null text arrives as an empty one.
void NotifyWindow(QObject* window, const QString& text, base::NoticeCode code);
void NotifyWindow(QObject* window, const char16_t* text, base::NoticeCode code);

// The codes every receiver shares: 0 shows the text ("系统提示"), 10 closes the window after
// the current event. True when the event was such a notice.
bool HandleCommonNotice(QWidget* window, QEvent* event);

}  // namespace mbtq::gui
