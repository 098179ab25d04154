#pragma once

#include "control/irc/IrcServerAddress.h"

#include <QByteArray>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QSslKey>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

class QSslSocket;
class QTcpSocket;

// The byte stream to one server: TCP or TLS with certificate verification, line framing with a
// cap on a line that never ends, and the socket's failures as readable texts. What to do with
// the lines is the session's business.
class IrcConnection : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> ready;       // connected, and the TLS handshake done when TLS
        std::function<void()> dataArrived; // new bytes; take lines with takeLine()
        std::function<void(int code, const QString& text)> failed;
        std::function<void()> closed; // the server closed the connection
    };
    using TrustCheck = std::function<bool(const QString& host, const QByteArray& sha256)>;

    IrcConnection(Callbacks callbacks, TrustCheck trust, int connectTimeoutMs, int maxLineBytes);
    ~IrcConnection() override;

    // The certificate (and its key) a TLS connection shows the server; before open().
    void setClientCertificate(const QSslCertificate& certificate, const QSslKey& key);
    void open(const IrcServerAddress& address);
    // Writes one built line and its CR LF.
    void writeLine(const QByteArray& line);
    // The next complete line (without its LF), read from the socket as needed; false when none
    // has arrived.
    bool takeLine(QByteArray& line);
    // A complete line is buffered and not yet taken.
    bool hasLine() const { return buffer.indexOf('\n', std::max(scanPos, readPos)) >= 0; }
    // Received bytes as the socket delivers them, handed in directly: the line framing, its
    // limit and the session's handling run as for bytes read from the socket.
    void receive(const QByteArray& bytes);
    // Bytes received and not yet taken as lines.
    qsizetype pendingBytes() const { return buffer.size() - readPos; }
    // Closes after writing what is pending; abort() drops everything at once.
    void close();
    void abort();
    bool isOpen() const;
    qint64 bytesReceived() const { return received; }

private:
    void onReadyRead();
    // Moves one chunk from the socket to the line buffer; false when nothing came or the
    // connection failed (a line over the limit).
    bool Pull();
    // Adds received bytes to the line buffer; false when none came or the line limit ended the
    // connection.
    bool Append(const QByteArray& data);
    void onSslErrors(const QList<QSslError>& errors);
    void onError();
    void fail(int code, const QString& text);
    void AbortSocket();

    Callbacks callbacks;
    TrustCheck trust;
    int maxLineBytes;
    // A plain socket unless the server is reached over TLS: a TLS socket, even one never
    // encrypted, starts the TLS library, which costs every plain session memory and time.
    QTcpSocket* socket = nullptr;
    QSslSocket* tlsSocket = nullptr;
    QTimer connectTimer;
    IrcServerAddress address;
    QByteArray buffer;
    qsizetype readPos = 0;
    qsizetype scanPos = 0;
    qint64 received = 0;
    QString tlsProblem;
    // Only when one is given, for the same reason.
    std::optional<std::pair<QSslCertificate, QSslKey>> localIdentity;
    bool finished = false;
};
