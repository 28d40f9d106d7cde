#include "qt_app.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace mbtq::test {

QApplication& App() {
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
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
