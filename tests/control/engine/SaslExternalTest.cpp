// SASL EXTERNAL: the client certificate chosen for the log-on is shown on the TLS connection and
// the server is asked to log on with it, against a scripted TLS peer; a certificate file that
// cannot be used fails the log-on before anything is sent.
#include "support/ControlEventLog.h"
#include "support/QtPrinters.h"
#include "support/TempConfigHome.h"
#include "support/WaitFor.h"

#include "control/ClientCertificate.h"
#include "control/ControlErrors.h"
#include "control/MsChatPr.h"

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace {

using testsupport::WaitFor;

// Makes a self-signed certificate and its key, in two files.
bool MakeCertificate(const QString& keyPath, const QString& certPath) {
    // Runs the openssl tool to write a fresh EC key and a self-signed certificate, with -nodes so
    // the key file has no passphrase.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-keyout", keyPath, "-out", certPath, "-days", "2", "-subj",
                   "/CN=alice"});
    // False if openssl cannot start, fails, or takes over 20 seconds, and the fixture's ASSERT
    // then stops the test.
    return openssl.waitForFinished(20000) && openssl.exitCode() == 0;
}

// A TLS listener that asks for the client's certificate and records the client's lines.
class TlsPeer : public QObject {
public:
    // Uses the server key pair written in SetUp. If either file cannot be opened, the listener has
    // no certificate of its own.
    explicit TlsPeer(const QString& dir) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        QFile cert(dir + "/server-cert.pem");
        QFile key(dir + "/server-key.pem");
        if (cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
            config.setLocalCertificate(QSslCertificate(&cert));
            config.setPrivateKey(QSslKey(&key, QSsl::Ec));
        }
        // QueryPeer asks the client for a certificate without requiring one, so the test itself
        // checks what was shown.
        config.setPeerVerifyMode(QSslSocket::QueryPeer);
        server.setSslConfiguration(config);
        // Listens on a free localhost port, which port() reports.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QSslServer::pendingConnectionAvailable, this, [this] {
            // Keeps only the newest connection, so send() needs a client to have connected first.
            client = static_cast<QSslSocket*>(server.nextPendingConnection());
            connect(client, &QSslSocket::readyRead, this, [this] {
                buffer += client->readAll();
                // Cuts each complete CRLF-ended line off the buffer, and a partial line waits for
                // the next read.
                for (qsizetype end; (end = buffer.indexOf("\r\n")) >= 0; buffer.remove(0, end + 2))
                    lines << buffer.left(end);
            });
        });
    }
    quint16 port() const { return server.serverPort(); }
    void send(const QByteArray& line) { client->write(line + "\r\n"); }
    bool waitForLine(const QByteArray& line) {
        return WaitFor([&] { return lines.contains(line); });
    }

    QSslServer server;
    QSslSocket* client = nullptr;
    QByteArray buffer;
    QList<QByteArray> lines;
};

class SaslExternal : public ::testing::Test {
protected:
    testsupport::TempConfigHome home;
    QTemporaryDir dir;
    std::unique_ptr<CMsChatPr> control;
    std::unique_ptr<testsupport::ControlEventLog> log;

    // Two key pairs: one for the listener, and one for the user, whose file holds the certificate
    // followed by the key.
    void SetUp() override {
        ASSERT_TRUE(
            MakeCertificate(dir.filePath("server-key.pem"), dir.filePath("server-cert.pem")));
        ASSERT_TRUE(MakeCertificate(dir.filePath("key.pem"), dir.filePath("cert.pem")));
        // The user's file: certificate and key together.
        QFile combined(dir.filePath("alice.pem"));
        QFile cert(dir.filePath("cert.pem"));
        QFile key(dir.filePath("key.pem"));
        ASSERT_TRUE(combined.open(QIODevice::WriteOnly) && cert.open(QIODevice::ReadOnly) &&
                    key.open(QIODevice::ReadOnly));
        combined.write(cert.readAll() + key.readAll());
        CControlOptions options;
        // Accepting every server certificate lets the control take the listener's self-signed one.
        options.trustsCertificate = [](const QString&, const QByteArray&) { return true; };
        control.reset(CMsChatPr::Create(nullptr, options));
        log = std::make_unique<testsupport::ControlEventLog>(*control);
    }

    // The password is empty, and the last argument names the certificate file; the host:+port form
    // is the one that reaches the TLS listener here.
    void LogOn(quint16 port, const QString& certificate) {
        control->ConnectAndLogOn("127.0.0.1:+" + std::to_string(port), "alice",
                                 CVariant::String("alice"), CVariant::String("Alice"),
                                 CVariant::String(""), CVariant::String(certificate.toStdString()));
    }
};

// The peer sees the very certificate the control loads from the file. With EXTERNAL offered and no
// password, the client asks for EXTERNAL and answers the server's + with a bare +, and it never
// uses PLAIN although PLAIN is offered too.
TEST_F(SaslExternal, TheCertificateLogsOnOverTls) {
    TlsPeer peer(dir.path());
    LogOn(peer.port(), dir.filePath("alice.pem"));
    ASSERT_TRUE(peer.waitForLine("USER alice 0 * :Alice"));
    CClientCertificate mine;
    QString problem;
    ASSERT_TRUE(mine.Load(dir.filePath("alice.pem"), problem)) << problem.toStdString();
    EXPECT_EQ(peer.client->peerCertificate(), mine.Certificate()) << "shown on the connection";
    EXPECT_TRUE(mine.FingerprintText().startsWith("SHA-256 "));

    peer.send(":srv CAP * LS :multi-prefix sasl=EXTERNAL,PLAIN");
    ASSERT_TRUE(peer.waitForLine("CAP REQ :sasl multi-prefix"));
    peer.send(":srv CAP alice ACK :sasl multi-prefix");
    ASSERT_TRUE(peer.waitForLine("AUTHENTICATE EXTERNAL"));
    peer.send("AUTHENTICATE +");
    ASSERT_TRUE(peer.waitForLine("AUTHENTICATE +"));
    peer.send(":srv 900 alice alice!alice@h alice :You are now logged in as alice");
    peer.send(":srv 903 alice :SASL authentication successful");
    ASSERT_TRUE(peer.waitForLine("CAP END"));
    EXPECT_FALSE(peer.lines.contains("AUTHENTICATE PLAIN"));
}

// The files are one that does not exist, one holding only a key and one holding only a
// certificate; each must end the log-on with InvalidParameter and name the file.
TEST_F(SaslExternal, AFileThatIsNoCertificateFailsTheLogOnAtOnce) {
    const std::vector<QString> files = {dir.filePath("missing.pem"), dir.filePath("key.pem"),
                                        dir.filePath("cert.pem")};
    for (const QString& file : files) {
        // Clears the previous file's events so that value(0) is this file's error.
        log->take();
        LogOn(6697, file);
        ASSERT_TRUE(log->waitForPrefix("ConnectionError(")) << file.toStdString();
        const QStringList errors = log->matching("ConnectionError(");
        EXPECT_TRUE(errors.value(0).startsWith(
            QStringLiteral("ConnectionError(%1, ").arg(ControlError::InvalidParameter)))
            << errors.value(0).toStdString();
        EXPECT_TRUE(errors.value(0).contains(file)) << errors.value(0).toStdString();
        // Waits for Disconnected so the next file starts from a closed control.
        ASSERT_TRUE(WaitFor([&] { return control->State() == ConnectionState::Disconnected; }));
    }
}

} // namespace
