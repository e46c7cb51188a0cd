#include "shell/run_channel.h"

#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QtEndian>

namespace sablorin {
namespace {

// A message is the book's path after its length, 4 bytes big-endian; the answer one byte.
constexpr qsizetype kLengthBytes = 4;
constexpr qsizetype kLongestBook = 64 * 1024;
constexpr char kTaken = 'y';
// A run that does not answer in this time is taken for hung: the new run reads on its own.
constexpr int kConnectMs = 500;
constexpr int kAnswerMs = 1500;

}  // namespace

RunChannel::RunChannel(const QString& path, std::function<void(std::string)> handed_over,
                       QObject* parent)
    : QObject(parent), handed_over_(std::move(handed_over)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &RunChannel::Accept);
  if (server_.listen(path) || server_.serverError() != QAbstractSocket::AddressInUseError) return;
  // Nobody there: a socket left by a run that ended without removing it.
  QLocalSocket probe;
  probe.connectToServer(path);
  if (probe.waitForConnected(kConnectMs)) return;
  QLocalServer::removeServer(path);
  server_.listen(path);
}

bool RunChannel::HandOver(const QString& path, const std::string& book) {
  if (book.size() > static_cast<size_t>(kLongestBook)) return false;
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(kConnectMs)) return false;
  QByteArray message(kLengthBytes, '\0');
  qToBigEndian(static_cast<quint32>(book.size()), message.data());
  message.append(book.data(), static_cast<qsizetype>(book.size()));
  socket.write(message);
  if (!socket.waitForBytesWritten(kAnswerMs)) return false;
  while (socket.bytesAvailable() < 1) {
    if (!socket.waitForReadyRead(kAnswerMs)) return false;
  }
  char answer = 0;
  return socket.getChar(&answer) && answer == kTaken;
}

QString RunChannel::PathOf(const std::string& name) {
  // The user's runtime folder (XDG_RUNTIME_DIR), which no other user may enter.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + '/' +
         QString::fromStdString(name);
}

void RunChannel::Accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QPointer<QLocalSocket> guarded(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, guarded] {
      if (!guarded || guarded->bytesAvailable() < kLengthBytes) return;
      const QByteArray head = guarded->peek(kLengthBytes);
      const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(head.constData()));
      if (length > kLongestBook) return guarded->disconnectFromServer();
      if (guarded->bytesAvailable() < kLengthBytes + length) return;
      guarded->skip(kLengthBytes);
      const QByteArray book = guarded->read(length);
      guarded->putChar(kTaken);
      guarded->flush();
      guarded->disconnectFromServer();
      handed_over_(book.toStdString());
    });
  }
}

}  // namespace sablorin
