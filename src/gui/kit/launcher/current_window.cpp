/*
 * Keeps the two handles as QPointers, so each getter returns null once its window is destroyed.
 */
#include "gui/kit/launcher/current_window.h"

namespace mbtq::gui {
namespace {
QPointer<QWidget> g_current;
QPointer<QWidget> g_caller;
}  // namespace

QWidget* CurrentWindow() { return g_current.data(); }
void SetCurrentWindow(QWidget* window) { g_current = window; }
QWidget* CallerWindow() { return g_caller.data(); }
void SetCallerWindow(QWidget* window) { g_caller = window; }

}  // namespace mbtq::gui
