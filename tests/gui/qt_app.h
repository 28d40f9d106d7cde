// The one QApplication of the GUI tests, created on first use (offscreen under ctest) with the
// program's window classes registered.
#pragma once

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <functional>

namespace mbtq::test {

QApplication& App();
// Processes events until `done` holds or `ms` pass; true when it held.
bool WaitFor(const std::function<bool()>& done, int ms);
// Saves a grab of the widget under the build's screenshot folder for a person to look at.
void SaveShot(QWidget* widget, const QString& name);

}  // namespace mbtq::test
