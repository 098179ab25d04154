/*
 * Configures and runs one daemon from a fixed path: writeConfig() fills in the plain port and a
 * pid file in the test folder, adds a TLS section when asked and then the caller's extra text, and
 * launch() starts it in the foreground and waits for each port in turn.
 */
#include "IrcServers.h"

#include <QFile>

namespace testsupport {

namespace {

constexpr char program[] = "/usr/sbin/ngircd";

} // namespace

NgircdServer::NgircdServer() : NgircdServer(Options{}) {}

NgircdServer::NgircdServer(Options options) : IrcServer(options.tls) {}

NgircdServer::~NgircdServer() {
    stop();
}

bool NgircdServer::isInstalled() const {
    return QFile::exists(QString::fromLatin1(program));
}

bool NgircdServer::writeConfig() {
    QString conf = QStringLiteral(R"([Global]
	Name = irc.test.local
	Info = loopback test peer
	AdminInfo1 = Parlevox tests
	AdminInfo2 = loopback
	AdminEMail = nobody@test.local
	Listen = 127.0.0.1
	Ports = %1
	PidFile = %2
	MotdPhrase = Parlevox test server
[Limits]
	PingTimeout = 120
	PongTimeout = 20
	MaxConnectionsIP = 0
	MaxJoins = 50
[Options]
	PAM = no
	Ident = no
	DNS = no
	OperCanUseMode = yes
[Operator]
	Name = oper
	Password = operpass
)")
                       .arg(port())
                       .arg(path(QStringLiteral("ngircd.pid")));
    // The three-path arg() fills %1 to %3; the next arg() then fills the lowest one left, %4, with
    // the port.
    if (useTls()) {
        conf += QStringLiteral(R"([SSL]
	CertFile = %1
	KeyFile = %2
	DHFile = %3
	Ports = %4
)")
                    .arg(path(QStringLiteral("cert.pem")), path(QStringLiteral("key.pem")),
                         path(QStringLiteral("dh.pem")))
                    .arg(tlsPort());
    }
    // Extra text goes last, so its sections follow the built-in ones.
    conf += extraConfig();
    return writeFile(QStringLiteral("ngircd.conf"), conf.toUtf8());
}

bool NgircdServer::launch() {
    if (!startDaemon(QString::fromLatin1(program),
                     {QStringLiteral("--nodaemon"), QStringLiteral("--config"),
                      path(QStringLiteral("ngircd.conf"))},
                     QStringLiteral("ngircd")))
        return false;
    if (!waitForClients(port(), 20000))
        return false;
    // Without TLS the second wait is skipped; with it each port gets its own 20 s.
    return !useTls() || waitForClients(tlsPort(), 20000);
}

} // namespace testsupport
