// Start-up peer: the least a Qt Widgets program does to show a window and end.
#include <QApplication>
#include <QLabel>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label(QString::fromUtf8("正在读取配置信息..."));
  label.show();
  QTimer::singleShot(0, &app, &QApplication::quit);
  return QApplication::exec();
}
