/*
 * Creates the tests' one QApplication on first call and registers the form classes and the grid
 * record checks with it once. It also provides a wait that pumps events and a helper that saves
 * screenshots.
 */
#include "qt_app.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include "app/form_classes/form_classes.h"
#include "core/bureau/session.h"
#include "gui/kit/grid/grid_view_schema.h"

namespace mbtq::test {

QApplication& App() {
  // QApplication keeps a reference to argc and to argv for its whole life, so both are statics
  // that outlive it.
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* made = new QApplication(argc, argv);
    // The program registers its window classes at start; the tests do the same.
    app::RegisterFormClasses();
    gui::SetGridRecordChecks(&bureau::Session().RecordChecks());
    return made;
  }();
  return *app;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

void SaveShot(QWidget* widget, const QString& name) {
  QDir dir(QString::fromUtf8(MBTQ_DIST) + "/../screenshots");
  dir.mkpath(".");
  widget->grab().save(dir.filePath(name + ".png"));
}

}  // namespace mbtq::test
