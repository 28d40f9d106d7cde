// The two process-wide window handles: where messages and notices of background work go
// (CurrentWindow), and the owner of the modal window being shown (CallerWindow).
#pragma once

#include <QPointer>
#include <QWidget>

namespace mbtq::gui {

QWidget* CurrentWindow();
void SetCurrentWindow(QWidget* window);
QWidget* CallerWindow();
void SetCallerWindow(QWidget* window);

}  // namespace mbtq::gui
