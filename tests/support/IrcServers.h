#pragma once

#include "support/RequirePeer.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace testsupport {

// Real IRC servers from Debian's packages, started for one test on free loopback ports with a
// configuration written into a private temporary folder, and stopped (the whole process group)
// when the object goes away. When the test runs as root the daemons run as `nobody`.
//
// Use:
//   testsupport::NgircdServer server({.tls = true});
//   PARLEVOX_START_IRC_SERVER(server);          // skips when ngircd is not installed (fails
//                                               // under CI=true), fails with the reason when
//                                               // it will not start
//   socket.connectToHost("127.0.0.1", server.port());
//   ... server.tlsPort(), server.certificates() to trust the self-signed certificate
//
//   testsupport::InspircdServer irc({.services = true});   // InspIRCd linked to Anope: SASL
//   PARLEVOX_START_IRC_SERVER(irc);
//   QString error;
//   ASSERT_TRUE(irc.registerAccount("alice", "sesame1234", &error)) << error.toStdString();
//
// Every server is named "irc.test.local" and has an operator "oper" with password "operpass".
// Starting takes about a second (ngircd with TLS ~3 s; InspIRCd with services ~5 s).
class IrcServer {
public:
    virtual ~IrcServer();
    IrcServer(const IrcServer&) = delete;
    IrcServer& operator=(const IrcServer&) = delete;

    // Writes the configuration, starts the daemon(s) and waits until clients can log on.
    // Returns false with errorString() set (including the end of the daemon's log).
    bool start();
    // Stops every daemon of this server (SIGTERM, then SIGKILL to the process group).
    void stop();
    // Stops the daemons and starts them again with the same ports and configuration: their
    // clients see the server go away and come back, with nothing of its state kept.
    bool restart();
    bool isRunning() const;
    // The program is there at all (tests skip otherwise, or fail under CI=true).
    virtual bool isInstalled() const = 0;
    // Text added to the end of the configuration before start() (an ngircd [Channel] section,
    // an InspIRCd module and its tag); "{tlsPort}" in it stands for the TLS port.
    void setExtraConfig(QString text) { extra = std::move(text); }

    QString errorString() const { return error; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return plainPort; }
    // 0 unless started with TLS.
    quint16 tlsPort() const { return securePort; }
    QString serverName() const { return QStringLiteral("irc.test.local"); }
    QString operName() const { return QStringLiteral("oper"); }
    QString operPassword() const { return QStringLiteral("operpass"); }
    // The self-signed certificate of the TLS port (empty without TLS).
    QList<QSslCertificate> certificates() const;
    QString directory() const { return dir.path(); }
    // The daemons' output and log files, for failure messages.
    QString logText() const;

    // A port nobody listens on right now.
    static quint16 freePort();

protected:
    explicit IrcServer(bool tls);

    // Writes configuration files into directory(); false with `error` set on failure.
    virtual bool writeConfig() = 0;
    // Starts the daemons with startDaemon() and waits until they serve clients.
    virtual bool launch() = 0;

    bool startDaemon(const QString& program, const QStringList& arguments, const QString& name);
    bool waitForClients(quint16 port, int timeoutMs);
    // Logs a probe client on and off: a server whose helpers start after its listener (ophion's
    // authd) accepts connections well before it registers anyone.
    bool waitForRegistration(quint16 port, int timeoutMs);
    bool writeFile(const QString& name, const QByteArray& content);
    bool makeCertificate();
    QString path(const QString& name) const { return dir.filePath(name); }
    bool fail(const QString& reason);
    bool useTls() const { return tls; }
    // The extra configuration with its placeholder filled in.
    QString extraConfig() const;
    bool daemonsAlive() const;

    quint16 plainPort = 0;
    quint16 securePort = 0;

private:
    void handOverToNobody();

    bool tls;
    QString extra;
    QTemporaryDir dir;
    QString error;
    mutable std::vector<std::unique_ptr<QProcess>> daemons;
};

// ngircd 26: plain port, optionally a TLS port.
class NgircdServer : public IrcServer {
public:
    struct Options {
        bool tls = false;
    };
    NgircdServer();
    explicit NgircdServer(Options options);
    ~NgircdServer() override;
    bool isInstalled() const override;

protected:
    bool writeConfig() override;
    bool launch() override;
};

// InspIRCd 3 with the IRCv3 modules and the founder/admin/half-op prefixes; optionally TLS, and
// optionally linked to Anope services so that SASL PLAIN works for registered accounts.
class InspircdServer : public IrcServer {
public:
    struct Options {
        bool tls = false;
        bool services = false;
    };
    InspircdServer();
    explicit InspircdServer(Options options);
    ~InspircdServer() override;
    bool isInstalled() const override;

    // Registers `account` with NickServ (the way a user does: log on with that nickname and
    // REGISTER), so SASL PLAIN with account/password succeeds afterwards. Needs services.
    bool registerAccount(const QString& account, const QString& password, QString* error);

protected:
    bool writeConfig() override;
    bool launch() override;

private:
    bool writeAnopeConfig();
    bool waitForServices(int timeoutMs);

    Options options;
    quint16 linkPort = 0;
};

} // namespace testsupport

// Starts a fixture server, or skips the test when its program is not installed (a failure under
// CI=true).
#define PARLEVOX_START_IRC_SERVER(server)                                                          \
    do {                                                                                           \
        if (!(server).isInstalled())                                                               \
            PARLEVOX_SKIP_OR_FAIL_WITHOUT_PEER("IRC server program not installed");                \
        ASSERT_TRUE((server).start()) << (server).errorString().toStdString();                     \
    } while (0)
