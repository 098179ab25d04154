#include "control/irc/IrcConnection.h"

#include "control/CertificateTrust.h"
#include "control/ControlErrors.h"

#include <QCryptographicHash>
#include <QSslSocket>

namespace {

// Bytes taken from the socket at a time, and what the socket may hold beyond them. A server
// that sends megabytes at once (a big room list) then waits in the kernel, and no pass of the
// event loop copies more than a chunk: reading it all at once stalled the window.
constexpr qint64 kReadChunk = 64 * 1024;
constexpr qint64 kSocketBuffer = 4 * kReadChunk;

} // namespace

IrcConnection::IrcConnection(Callbacks callbacks, TrustCheck trust, int connectTimeoutMs,
                             int maxLineBytes)
    : callbacks(std::move(callbacks)), trust(std::move(trust)), maxLineBytes(maxLineBytes) {
    connectTimer.setSingleShot(true);
    connectTimer.setInterval(connectTimeoutMs);
    connect(&connectTimer, &QTimer::timeout, this, [this] {
        fail(ControlError::ConnectTimeout,
             QStringLiteral("The server %1 did not answer in time.").arg(address.host));
    });
}

IrcConnection::~IrcConnection() {
    if (socket) {
        socket->disconnect(this);
        AbortSocket();
        delete socket;
    }
}

void IrcConnection::setClientCertificate(const QSslCertificate& certificate, const QSslKey& key) {
    if (certificate.isNull())
        localIdentity.reset();
    else
        localIdentity.emplace(certificate, key);
}

void IrcConnection::open(const IrcServerAddress& target) {
    address = target;
    tlsSocket = address.tls ? new QSslSocket(this) : nullptr;
    socket = tlsSocket ? tlsSocket : new QTcpSocket(this);
    socket->setReadBufferSize(kSocketBuffer);
    connect(socket, &QTcpSocket::readyRead, this, &IrcConnection::onReadyRead);
    connect(socket, &QTcpSocket::errorOccurred, this, &IrcConnection::onError);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        if (finished)
            return;
        // What the server sent before it closed is still to be read.
        while (socket->bytesAvailable() > 0 && Pull()) {
        }
        if (finished)
            return;
        finished = true;
        connectTimer.stop();
        if (callbacks.closed)
            callbacks.closed();
    });
    connectTimer.start();
    if (tlsSocket) {
        connect(tlsSocket, &QSslSocket::sslErrors, this, &IrcConnection::onSslErrors);
        connect(tlsSocket, &QSslSocket::encrypted, this, [this] {
            connectTimer.stop();
            callbacks.ready();
        });
        if (localIdentity) {
            tlsSocket->setLocalCertificate(localIdentity->first);
            tlsSocket->setPrivateKey(localIdentity->second);
        }
        // The name the user gave is both the name sent to the server (SNI) and the one its
        // certificate must carry.
        tlsSocket->setPeerVerifyName(address.host);
        tlsSocket->connectToHostEncrypted(address.host, address.port, address.host);
    } else {
        connect(socket, &QTcpSocket::connected, this, [this] {
            connectTimer.stop();
            callbacks.ready();
        });
        socket->connectToHost(address.host, address.port);
    }
}

void IrcConnection::writeLine(const QByteArray& line) {
    if (!socket || finished)
        return;
    QByteArray out;
    out.reserve(line.size() + 2);
    out.append(line).append("\r\n");
    socket->write(out);
}

bool IrcConnection::takeLine(QByteArray& line) {
    while (true) {
        const qsizetype end = buffer.indexOf('\n', std::max(scanPos, readPos));
        if (end < 0) {
            scanPos = buffer.size();
            if (!finished && socket && socket->bytesAvailable() > 0 && Pull())
                continue;
            if (readPos > 0 && readPos == buffer.size()) {
                buffer.clear();
                readPos = scanPos = 0;
            }
            return false;
        }
        line = buffer.mid(readPos, end - readPos);
        readPos = scanPos = end + 1;
        // Drop the consumed front only when it is most of the buffer, so a long burst is not
        // moved again and again.
        if (readPos > 65536 && readPos > buffer.size() / 2) {
            buffer.remove(0, readPos);
            scanPos -= readPos;
            readPos = 0;
        }
        return true;
    }
}

bool IrcConnection::Pull() {
    return Append(socket->read(kReadChunk));
}

void IrcConnection::receive(const QByteArray& bytes) {
    if (!finished && Append(bytes) && callbacks.dataArrived)
        callbacks.dataArrived();
}

bool IrcConnection::Append(const QByteArray& data) {
    received += data.size();
    buffer.append(data);
    // A line that never ends would grow the buffer without bound.
    const qsizetype lastBreak = buffer.lastIndexOf('\n');
    const qsizetype openTail = buffer.size() - (lastBreak < readPos ? readPos : lastBreak + 1);
    if (openTail > maxLineBytes) {
        fail(ControlError::LineTooLong,
             QStringLiteral("The server sent a line longer than %1 bytes.").arg(maxLineBytes));
        return false;
    }
    return !data.isEmpty();
}

void IrcConnection::onReadyRead() {
    // Lines still waiting are enough for now: takeLine() reads on when they run out.
    if (buffer.size() - readPos < kReadChunk && !Pull())
        return;
    if (callbacks.dataArrived)
        callbacks.dataArrived();
}

void IrcConnection::onSslErrors(const QList<QSslError>& errors) {
    const QByteArray fingerprint = tlsSocket->peerCertificate().digest(QCryptographicHash::Sha256);
    if (trust && !fingerprint.isEmpty() && trust(address.host, fingerprint)) {
        tlsSocket->ignoreSslErrors(errors);
        return;
    }
    QStringList reasons;
    for (const QSslError& error : errors)
        reasons << error.errorString();
    tlsProblem = reasons.join(QStringLiteral("; "));
    if (!fingerprint.isEmpty())
        tlsProblem += QStringLiteral(" (certificate SHA-256 %1)")
                          .arg(CCertificateTrust::FingerprintText(fingerprint));
}

void IrcConnection::onError() {
    if (finished)
        return;
    const auto error = socket->error();
    if (error == QAbstractSocket::RemoteHostClosedError &&
        socket->state() != QAbstractSocket::UnconnectedState)
        return; // disconnected() follows and reports the close
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        fail(ControlError::HostNotFound,
             QStringLiteral("The server name %1 could not be found.").arg(address.host));
        break;
    case QAbstractSocket::ConnectionRefusedError:
        fail(ControlError::ConnectionRefused,
             QStringLiteral("The server %1 refused the connection on port %2.")
                 .arg(address.host)
                 .arg(address.port));
        break;
    case QAbstractSocket::RemoteHostClosedError:
        finished = true;
        connectTimer.stop();
        if (callbacks.closed)
            callbacks.closed();
        break;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        fail(ControlError::TlsFailure,
             QStringLiteral("The secure connection to %1 failed: %2")
                 .arg(address.host, tlsProblem.isEmpty() ? socket->errorString() : tlsProblem));
        break;
    case QAbstractSocket::SocketTimeoutError:
        fail(ControlError::ConnectTimeout,
             QStringLiteral("The server %1 did not answer in time.").arg(address.host));
        break;
    default:
        fail(ControlError::SocketError, QStringLiteral("The connection to %1 failed: %2")
                                            .arg(address.host, socket->errorString()));
        break;
    }
}

void IrcConnection::fail(int code, const QString& text) {
    if (finished)
        return;
    finished = true;
    connectTimer.stop();
    if (socket) {
        socket->disconnect(this);
        AbortSocket();
    }
    if (callbacks.failed)
        callbacks.failed(code, text);
}

void IrcConnection::close() {
    if (!socket || finished)
        return;
    finished = true;
    connectTimer.stop();
    socket->disconnect(this);
    socket->disconnectFromHost();
}

void IrcConnection::abort() {
    finished = true;
    connectTimer.stop();
    if (socket) {
        socket->disconnect(this);
        // A last QUIT goes out if the socket can take it at once.
        if (tlsSocket)
            tlsSocket->flush();
        else
            socket->flush();
        AbortSocket();
    }
}

void IrcConnection::AbortSocket() {
    // Not virtual: a TLS socket must be told as one, or its inner socket stays open.
    if (tlsSocket)
        tlsSocket->abort();
    else
        socket->abort();
}

bool IrcConnection::isOpen() const {
    return socket && !finished && socket->state() == QAbstractSocket::ConnectedState;
}
