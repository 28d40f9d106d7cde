/*
 * Delivers a code and a text to a window as a FormResultEvent, synchronously. Handles the two
 * codes every window shares: showing the text as a message, and closing the window through a
 * queued call once the current event is done.
 */
#include "gui/kit/form_result_event.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "core/base/messages.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {

void NotifyWindow(QObject* window, const QString& text, base::NoticeCode code) {
  if (!window) return;
  FormResultEvent event(code, text);
  QCoreApplication::sendEvent(window, &event);
}

void NotifyWindow(QObject* window, const char16_t* text, base::NoticeCode code) {
  NotifyWindow(window, text ? QString::fromUtf16(text) : QString(), code);
}

bool HandleCommonNotice(QWidget* window, QEvent* event) {
  if (!window || event->type() != FormResultEvent::EventType()) return false;
  const auto* notice = static_cast<const FormResultEvent*>(event);
  switch (notice->code()) {
    case base::NoticeCode::kShowText:
      base::ShowMsg(RefOf(window), notice->text().toStdString());
      return true;
    case base::NoticeCode::kClose:
      QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
      return true;
    default:
      return false;
  }
}

}  // namespace mbtq::gui
