/*
 * Runs real IRC daemons as child processes for tests. start() makes a TLS certificate once if
 * asked, then on each of up to three attempts picks loopback ports, has the subclass write its
 * configuration, hands the temporary folder to nobody and calls the subclass's launch(), which
 * starts processes with startDaemon() and polls them. Each failure goes through fail(), which
 * stores the reason with the log tails. stop() signals each daemon's process group, newest first.
 */
#include "IrcServers.h"

#include "RawIrcClient.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <grp.h>
#include <optional>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr int startTimeoutMs = 20000;

// Returns the last maxLines lines, or an empty string when the file cannot be opened; for 30 lines
// and maxLines 25, mid starts at index 5. A trailing newline leaves an empty last element that
// counts as one of the lines.
QString tail(const QString& file, int maxLines) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    return lines.mid(qMax(0, int(lines.size()) - maxLines)).join(QLatin1Char('\n'));
}

struct Identity {
    uid_t uid = 0;
    gid_t gid = 0;
};

// Daemons refuse to run as root (or should not): drop to nobody when we are root.
std::optional<Identity> unprivilegedIdentity() {
    // Gives an identity only when running as root and a nobody user exists; nogroup is preferred
    // over nobody's own primary group when it exists.
    if (::geteuid() != 0)
        return std::nullopt;
    const passwd* pw = ::getpwnam("nobody");
    if (!pw)
        return std::nullopt;
    Identity id{pw->pw_uid, pw->pw_gid};
    if (const group* gr = ::getgrnam("nogroup"))
        id.gid = gr->gr_gid;
    return id;
}

} // namespace

IrcServer::IrcServer(bool tls) : tls(tls) {}

IrcServer::~IrcServer() {
    stop();
}

// Binding port 0 lets the system choose; the probe closes on return, so the port is free again but
// not reserved, and 0 means nothing could be bound.
quint16 IrcServer::freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Always returns false so callers can write return fail(...); the log part stays empty until a
// daemon has written output.
bool IrcServer::fail(const QString& reason) {
    error = reason;
    const QString log = logText();
    if (!log.isEmpty())
        error += QStringLiteral("\n--- server log ---\n") + log;
    return false;
}

bool IrcServer::writeFile(const QString& name, const QByteArray& content) {
    QFile f(path(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        return fail(QStringLiteral("cannot write %1: %2").arg(f.fileName(), f.errorString()));
    return true;
}

bool IrcServer::makeCertificate() {
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-keyout", path("key.pem"), "-out", path("cert.pem"), "-days", "2",
                   "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
        return fail(QStringLiteral("openssl could not make a certificate: %1")
                        .arg(QString::fromUtf8(openssl.readAll())));
    // Standard ffdhe2048 parameters, so the servers need not generate their own at start.
    QProcess dh;
    dh.setProcessChannelMode(QProcess::MergedChannels);
    dh.start(QStringLiteral("openssl"), {"genpkey", "-genparam", "-algorithm", "DH", "-pkeyopt",
                                         "group:ffdhe2048", "-out", path("dh.pem")});
    if (!dh.waitForFinished(20000) || dh.exitCode() != 0)
        return fail(QStringLiteral("openssl could not write DH parameters: %1")
                        .arg(QString::fromUtf8(dh.readAll())));
    return true;
}

QList<QSslCertificate> IrcServer::certificates() const {
    if (!tls)
        return {};
    return QSslCertificate::fromPath(path(QStringLiteral("cert.pem")));
}

void IrcServer::handOverToNobody() {
    const auto id = unprivilegedIdentity();
    if (!id)
        return;
    // Gives the folder and everything under it, hidden files included, to nobody, so a daemon that
    // drops to that identity can read its configuration and write there.
    const QByteArray root = QFile::encodeName(dir.path());
    [[maybe_unused]] int rc = ::chown(root.constData(), id->uid, id->gid);
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray file = QFile::encodeName(it.next());
        rc = ::chown(file.constData(), id->uid, id->gid);
    }
}

bool IrcServer::start() {
    if (!dir.isValid())
        return fail(QStringLiteral("no temporary folder: %1").arg(dir.errorString()));
    // The certificate is made once, so retries keep it; ports and configuration are chosen anew on
    // each attempt.
    if (tls && !makeCertificate())
        return false;
    // Another test may take a port between choosing it and the daemon binding it: try again
    // with fresh ports a few times.
    constexpr int attempts = 3;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        plainPort = freePort();
        securePort = tls ? freePort() : 0;
        if (plainPort == 0 || (tls && securePort == 0))
            return fail(QStringLiteral("no free loopback port"));
        if (!writeConfig())
            return false;
        handOverToNobody();
        if (launch())
            return true;
        // Clears the failed attempt's daemons before the next one; after the third failure the
        // last attempt's error is kept.
        stop();
    }
    return false;
}

bool IrcServer::startDaemon(const QString& program, const QStringList& arguments,
                            const QString& name) {
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setWorkingDirectory(dir.path());
    process->setProcessChannelMode(QProcess::MergedChannels);
    // logText() picks this <name>.out file up for failure messages.
    process->setStandardOutputFile(path(name + QStringLiteral(".out")));
    const auto id = unprivilegedIdentity();
    // Runs in the child between fork and exec. Groups are dropped before the user, since after
    // setuid the process can no longer change them; exit code 126 marks a failed drop. The
    // parent-death signal is set last because a change of credentials clears it.
    process->setChildProcessModifier([id] {
        // Own process group, so stop() reaches every child; die with the test.
        ::setsid();
        if (id) {
            ::setgroups(0, nullptr);
            if (::setgid(id->gid) != 0 || ::setuid(id->uid) != 0)
                ::_exit(126);
        }
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    process->start();
    if (!process->waitForStarted(5000))
        return fail(QStringLiteral("%1 did not start: %2").arg(program, process->errorString()));
    daemons.push_back(std::move(process));
    return true;
}

// An empty list counts as not alive, so true means at least one daemon and all of them running.
bool IrcServer::daemonsAlive() const {
    for (const auto& process : daemons) {
        // Lets QProcess notice an exit without an event loop.
        process->waitForFinished(0);
        if (process->state() != QProcess::Running)
            return false;
    }
    return !daemons.empty();
}

bool IrcServer::isRunning() const {
    return daemonsAlive();
}

bool IrcServer::waitForClients(quint16 port, int timeoutMs) {
    // Tries to connect about every 350 ms (up to 250 ms per try plus 100 ms sleep), failing early
    // when a daemon has exited.
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!daemonsAlive())
            return fail(QStringLiteral("the server exited while starting"));
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(250)) {
            probe.abort();
            return true;
        }
        QThread::msleep(100);
    }
    return fail(
        QStringLiteral("nothing listened on 127.0.0.1:%1 within %2 ms").arg(port).arg(timeoutMs));
}

bool IrcServer::waitForRegistration(quint16 port, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        RawIrcClient probe;
        if (probe.connectTo(port, 1000)) {
            probe.registerAs("startprobe");
            // Waits for the welcome reply 001 with the time left, at least 1 ms.
            const int left = int(qMax<qint64>(1, deadline.remainingTime()));
            if (!probe.waitForCommand("001", left).isEmpty()) {
                probe.send("QUIT");
                return true;
            }
        }
        if (!daemonsAlive())
            return fail(QStringLiteral("the server exited while starting"));
        QThread::msleep(100);
    }
    return fail(QStringLiteral("the server did not register a client within %1 ms").arg(timeoutMs));
}

void IrcServer::stop() {
    // Reverse start order. Each daemon is a session leader, so its pid is its group id and
    // kill(-pid) also reaches the children it forked; SIGTERM gets 3 s before SIGKILL.
    for (auto it = daemons.rbegin(); it != daemons.rend(); ++it) {
        QProcess& process = **it;
        if (process.state() == QProcess::NotRunning)
            continue;
        const pid_t group = static_cast<pid_t>(process.processId());
        // processId() is 0 for a process that never started, and kill(0) would signal our own
        // group.
        if (group > 0)
            ::kill(-group, SIGTERM);
        if (!process.waitForFinished(3000)) {
            if (group > 0)
                ::kill(-group, SIGKILL);
            process.kill();
            process.waitForFinished(3000);
        }
    }
    daemons.clear();
}

QString IrcServer::extraConfig() const {
    // Works on a copy: with securePort 6697, "port={tlsPort}" becomes "port=6697"; without TLS it
    // becomes 0.
    return QString(extra).replace(QLatin1String("{tlsPort}"), QString::number(securePort));
}

bool IrcServer::restart() {
    // Keeps ports, certificate and configuration files; only ownership is applied again.
    stop();
    handOverToNobody();
    return launch();
}

QString IrcServer::logText() const {
    QString out;
    // For each .out and .log file, in subfolders too, its name in brackets and then its last 25
    // lines.
    QDirIterator it(dir.path(), {"*.out", "*.log"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        out += QStringLiteral("[%1]\n%2\n").arg(QFileInfo(file).fileName(), tail(file, 25));
    }
    return out;
}

} // namespace testsupport
