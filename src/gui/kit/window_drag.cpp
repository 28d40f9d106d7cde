/*
 * Lets a frameless window be moved by pressing its panels. A left press first asks the window
 * system for a system move. Only when that fails is the cursor's offset from the frame corner
 * recorded; each mouse move then places the window until release. Handled presses, moves and
 * releases are consumed, so the panel never sees them.
 */
#include "gui/kit/window_drag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace mbtq::gui {

WindowDrag::WindowDrag(QWidget* window) : QObject(window), window_(window) {}

void WindowDrag::Add(QWidget* panel) { panel->installEventFilter(this); }

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      // The window system moves the window where it can; elsewhere it follows the mouse.
      QWindow* handle = window_->windowHandle();
      if (handle != nullptr && handle->startSystemMove()) return true;
      dragging_ = true;
      // Example: cursor at (500, 300) and frame at (400, 250) give from_ = (100, 50); a move to
      // (520, 310) then places the window at (420, 260).
      from_ = mouse->globalPosition().toPoint() - window_->frameGeometry().topLeft();
      return true;
    }
    case QEvent::MouseMove:
      if (!dragging_) break;
      window_->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - from_);
      return true;
    case QEvent::MouseButtonRelease:
      if (!dragging_) break;
      dragging_ = false;
      return true;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace mbtq::gui
