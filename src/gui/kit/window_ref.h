// Core code names windows by an opaque WindowRef; in the GUI it always holds a QObject*.
#pragma once

#include <QObject>
#include <QWidget>

#include "core/base/ui_port.h"

namespace mbtq::gui {

inline base::WindowRef RefOf(QObject* object) { return static_cast<void*>(object); }
inline QObject* ObjectOf(base::WindowRef ref) { return static_cast<QObject*>(ref); }
inline QWidget* WidgetOf(base::WindowRef ref) { return qobject_cast<QWidget*>(ObjectOf(ref)); }

}  // namespace mbtq::gui
