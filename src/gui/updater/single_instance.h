// One updater per user: the first one listens on a local socket; a second one asks it to
// come to the front and ends without a window.
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <memory>

class QLocalServer;

namespace mbtq::gui {

class SingleInstance {
 public:
  // `name` is made per user ("vexNQUPDATE" plus the user id).
  explicit SingleInstance(const QString& name);
  ~SingleInstance();

  // True when another instance answered (it has been asked to come to the front, within
  // three seconds); false when this one is the first (it then listens; a stale socket left
  // by a crashed updater is removed).
  bool AnotherRuns();
  // The window to raise when a later instance asks.
  void SetWindow(QWidget* window) { window_ = window; }
  bool listening() const;

 private:
  QString name_;
  std::unique_ptr<QLocalServer> server_;
  QWidget* window_ = nullptr;
};

// The per-user server name.
QString UpdaterInstanceName();

}  // namespace mbtq::gui
