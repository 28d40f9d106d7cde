// The window notice WM_FORM_RESULT (1148) as a Qt event: a code and a text, delivered
// synchronously with QCoreApplication::sendEvent.
#pragma once

#include <QEvent>
#include <QString>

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

}  // namespace mbtq::gui
