/*
 * Keeps one updater per user on a local socket name. AnotherRuns first connects as a client, sends
 * "raise" and waits up to 3 s per step; only a reply starting with "raised" counts as a live
 * instance. Otherwise it removes any leftover server entry and listens with user-only access. Each
 * later "raise" brings the registered window to the front, gets an answer and is disconnected.
 */
#include "gui/updater/single_instance.h"

#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

namespace mbtq::gui {
namespace {

constexpr int kWaitMs = 3000;
constexpr char kRaise[] = "raise\n";
constexpr char kRaised[] = "raised\n";

}  // namespace

QString UpdaterInstanceName() { return QString("vexNQUPDATE-%1").arg(getuid()); }

SingleInstance::SingleInstance(const QString& name) : name_(name) {}

bool SingleInstance::listening() const { return server_ && server_->isListening(); }

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

bool SingleInstance::AnotherRuns() {
  {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (socket.waitForConnected(kWaitMs)) {
      socket.write(kRaise);
      socket.waitForBytesWritten(kWaitMs);
      // The answer tells that the first one is alive, not just its socket file.
      if (socket.waitForReadyRead(kWaitMs) && socket.readAll().startsWith("raised")) return true;
    }
  }
  // Nobody answers: whatever socket is there is stale.
  QLocalServer::removeServer(name_);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A failed listen also returns false; listening() tells that case apart from a real first
  // instance.
  if (!server_->listen(name_)) return false;
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
      QObject::connect(client, &QLocalSocket::readyRead, client, [this, client] {
        // Data that does not start with "raise" is ignored, and the connection stays open.
        if (!client->readAll().startsWith("raise")) return;
        if (window_) {
          window_->showNormal();
          window_->raise();
          window_->activateWindow();
        }
        client->write(kRaised);
        client->flush();
        client->disconnectFromServer();
      });
      QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    }
  });
  return false;
}

}  // namespace mbtq::gui
