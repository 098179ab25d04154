/*
 * Runs a local IRC daemon as a loopback test peer, optionally linked to a services daemon.
 * writeConfig produces the daemon configuration in the server's directory and, when services are
 * requested, copies and edits the services configuration. launch starts the daemons in order and
 * waits until their ports and services respond. registerAccount then uses the running services to
 * register a nickname. Directory, ports, daemon processes and error reporting come from the
 * IrcServer base through directory, port, startDaemon, fail and similar calls.
 */
#include "IrcServers.h"
#include "RawIrcClient.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace testsupport {

namespace {

// Fixed executable and configuration paths; isInstalled checks only that the executables exist.
constexpr char program[] = "/usr/sbin/inspircd";
constexpr char anopeProgram[] = "/usr/sbin/anope";
constexpr char anopeConfDir[] = "/etc/anope";

// Replaces the first match of `pattern` in `text`; false when there is none, so a changed
// default configuration is noticed instead of silently ignored.
bool replaceOnce(QString& text, const QString& pattern, const QString& replacement) {
    // MultilineOption makes ^ match at each line start, which lets the patterns anchor on
    // individual configuration lines.
    const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    QString expanded = replacement;
    // Only the \1 back-reference is substituted, by hand, before the result replaces the matched
    // span. For example, the port pattern turns "  port = 7000" into "  port = 40001" when the
    // link port is 40001.
    expanded.replace(QLatin1String("\\1"), m.captured(1));
    text.replace(m.capturedStart(), m.capturedLength(), expanded);
    return true;
}

} // namespace

// Delegates to the main constructor with default Options.
InspircdServer::InspircdServer() : InspircdServer(Options{}) {}

// options.tls goes to the base, which then decides useTls() and whether a TLS port exists.
InspircdServer::InspircdServer(Options options) : IrcServer(options.tls), options(options) {}

// Calls stop() on destruction, so a test that returns early still ends its daemons.
InspircdServer::~InspircdServer() {
    stop();
}

// The services executable is required only when options.services is set.
bool InspircdServer::isInstalled() const {
    return QFile::exists(QString::fromLatin1(program)) &&
           (!options.services || QFile::exists(QString::fromLatin1(anopeProgram)));
}

// In the base text, %1 is the working directory and %2 the client port. TLS adds a second client
// bind that expects cert.pem, key.pem and dh.pem in that directory. extraConfig() is appended
// last, after every generated block.
bool InspircdServer::writeConfig() {
    const QString d = directory();
    QString conf =
        QStringLiteral(
            R"(<server name="irc.test.local" description="loopback test peer" network="TestNet">
<admin name="Parlevox tests" nick="admin" email="nobody@test.local">
<path configdir="%1" datadir="%1" logdir="%1" runtimedir="%1" moduledir="/usr/lib/inspircd/modules">
<pid file="%1/inspircd.pid">
<bind address="127.0.0.1" port="%2" type="clients">
<connect name="main" allow="*" resolvehostnames="no" useident="no" timeout="60" pingfreq="120"
         localmax="50" globalmax="50" maxchans="50" sendq="1048576" recvq="16384"
         threshold="1000" commandrate="1000000" fakelag="no" limit="5000">
<class name="All" commands="*" privs="*" usermodes="*" chanmodes="*">
<type name="NetAdmin" classes="All">
<oper name="oper" password="operpass" host="*@*" type="NetAdmin">
<files motd="%1/motd.txt">
<log method="file" type="* -USERINPUT -USEROUTPUT" level="default" target="%1/ircd.log">
<options>
<security hideserver="" announceinvites="dynamic">
<module name="cap">
<module name="ircv3">
<module name="ircv3_capnotify">
<module name="ircv3_servertime">
<module name="ircv3_echomessage">
<module name="ircv3_invitenotify">
<module name="ircv3_chghost">
<module name="ircv3_ctctags">
<module name="ircv3_msgid">
<module name="ircv3_batch">
<module name="namesx">
<module name="uhnames">
<module name="customprefix">
<customprefix name="founder" letter="q" prefix="~" rank="50000" ranktoset="50000" ranktounset="50000">
<customprefix name="admin" letter="a" prefix="&amp;" rank="40000" ranktoset="50000" ranktounset="50000">
<customprefix name="halfop" letter="h" prefix="%" rank="20000" ranktoset="30000" ranktounset="30000">
<module name="silence">
<module name="callerid">
<module name="knock">
)")
            .arg(d)
            .arg(port());
    if (useTls()) {
        conf += QStringLiteral(
                    R"(<bind address="127.0.0.1" port="%1" type="clients" sslprofile="Clients">
<module name="ssl_gnutls">
<sslprofile name="Clients" provider="gnutls" certfile="%2/cert.pem" keyfile="%2/key.pem" dhfile="%2/dh.pem">
)")
                    .arg(tlsPort())
                    .arg(d);
    }
    if (options.services) {
        // linkPort must be chosen before writeAnopeConfig runs, because that method writes the
        // same port into the services configuration. A returned 0 means no port was free.
        linkPort = freePort();
        if (linkPort == 0)
            return fail(QStringLiteral("no free loopback port for the services link"));
        conf += QStringLiteral(R"(<module name="spanningtree">
<module name="sasl">
<module name="services_account">
<module name="hidechans">
<module name="chghost">
<module name="chgident">
<module name="chgname">
<module name="svshold">
<module name="topiclock">
<module name="mlock">
<sasl target="services.test.local" requiressl="no">
<bind address="127.0.0.1" port="%1" type="servers">
<link name="services.test.local" ipaddr="127.0.0.1" port="%1" allowmask="127.0.0.0/8"
      sendpass="linkpass" recvpass="linkpass">
<uline server="services.test.local" silent="yes">
)")
                    .arg(linkPort);
        if (!writeAnopeConfig())
            return false;
    }
    conf += extraConfig();
    // Short-circuit order: the configuration file is not written if the MOTD file fails.
    return writeFile(QStringLiteral("motd.txt"), "Parlevox test server\n") &&
           writeFile(QStringLiteral("inspircd.conf"), conf.toUtf8());
}

// Creates conf, db and logs folders under the working directory and copies every file from the
// system services configuration folder into conf. Only services.conf and nickserv.conf are edited;
// the rest are copied unchanged.
bool InspircdServer::writeAnopeConfig() {
    const QDir source(QString::fromLatin1(anopeConfDir));
    const QDir target(directory());
    if (!target.mkpath(QStringLiteral("anope/conf")) ||
        !target.mkpath(QStringLiteral("anope/db")) || !target.mkpath(QStringLiteral("anope/logs")))
        return fail(QStringLiteral("cannot make the Anope folders"));
    for (const QString& name : source.entryList(QDir::Files)) {
        QFile in(source.filePath(name));
        if (!in.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(in.fileName()));
        QString text = QString::fromUtf8(in.readAll());
        bool ok = true;
        if (name == QLatin1String("services.conf")) {
            const QString conf = path(QStringLiteral("anope/conf"));
            // Each edit must find its default, otherwise ok becomes false and the whole setup
            // fails, naming the file. The server name is replaced at every occurrence; the
            // contains check before it is what makes a missing name fail. The edits set the link
            // port and password to match the daemon's link block, move the pid and motd paths into
            // the copied folder, and switch casemap and mail use.
            ok = replaceOnce(text, QStringLiteral(R"(^(\s*port\s*=\s*)7000)"),
                             QStringLiteral("\\1%1").arg(linkPort)) &&
                 replaceOnce(text, QStringLiteral(R"re(^(\s*password\s*=\s*)"mypassword")re"),
                             QStringLiteral("\\1\"linkpass\"")) &&
                 text.contains(QLatin1String("\"services.example.com\"")) &&
                 !text.replace(QLatin1String("\"services.example.com\""),
                               QLatin1String("\"services.test.local\""))
                      .isEmpty() &&
                 replaceOnce(text, QStringLiteral(R"("/var/run/anope/anope\.pid")"),
                             QStringLiteral("\"%1/anope.pid\"").arg(conf)) &&
                 replaceOnce(text, QStringLiteral(R"("/etc/anope/services\.motd")"),
                             QStringLiteral("\"%1/services.motd\"").arg(conf)) &&
                 replaceOnce(text, QStringLiteral(R"re(^(\s*casemap\s*=\s*)"ascii")re"),
                             QStringLiteral("\\1\"rfc1459\"")) &&
                 replaceOnce(text, QStringLiteral(R"(^(\s*usemail\s*=\s*)yes)"),
                             QStringLiteral("\\1no"));
        } else if (name == QLatin1String("nickserv.conf")) {
            // One REGISTER per connection in tests; no waiting between them.
            ok = replaceOnce(text, QStringLiteral(R"(^(\s*)regdelay\s*=\s*30s)"),
                             QStringLiteral("\\1regdelay = 0s"));
        }
        // Failing here surfaces changed upstream defaults instead of starting services with
        // settings the daemon would reject.
        if (!ok)
            return fail(QStringLiteral("Anope's %1 no longer has the expected defaults").arg(name));
        if (!writeFile(QStringLiteral("anope/conf/") + name, text.toUtf8()))
            return false;
    }
    return true;
}

// Order matters: the IRC daemon starts in the foreground, then its plain port and, with TLS, its
// TLS port must accept clients within 20 seconds each. Only then is the services daemon started on
// the copied folders, followed by up to 30 seconds of waiting for it to link.
bool InspircdServer::launch() {
    if (!startDaemon(QString::fromLatin1(program),
                     {QStringLiteral("--nofork"), QStringLiteral("--config"),
                      path(QStringLiteral("inspircd.conf"))},
                     QStringLiteral("inspircd")))
        return false;
    if (!waitForClients(port(), 20000))
        return false;
    if (useTls() && !waitForClients(tlsPort(), 20000))
        return false;
    if (!options.services)
        return true;
    const QString anope = path(QStringLiteral("anope"));
    if (!startDaemon(QString::fromLatin1(anopeProgram),
                     {QStringLiteral("--nofork"), QStringLiteral("--confdir=") + anope + "/conf",
                      QStringLiteral("--dbdir=") + anope + "/db",
                      QStringLiteral("--logdir=") + anope + "/logs",
                      QStringLiteral("--modulesdir=/usr/lib/anope"),
                      QStringLiteral("--localedir=/usr/share/anope/locale")},
                     QStringLiteral("anope")))
        return false;
    return waitForServices(30000);
}

// Services are usable once the server offers SASL to a new client.
bool InspircdServer::waitForServices(int timeoutMs) {
    // Polls every 300 ms until the deadline, checking first that both daemons are still running so
    // that an early exit fails at once. Each try uses a fresh client and sends CAP LS 302, then
    // waits 2 seconds for the CAP reply. "sasl" appears in it once the services server has linked,
    // because the configuration targets SASL at that server.
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!daemonsAlive())
            return fail(QStringLiteral("InspIRCd or Anope exited while starting"));
        RawIrcClient probe;
        if (probe.connectTo(port(), 2000)) {
            probe.send("CAP LS 302");
            const QByteArray caps = probe.waitForCommand("CAP", 2000);
            probe.send("QUIT");
            if (caps.contains("sasl"))
                return true;
        }
        QThread::msleep(300);
    }
    return fail(QStringLiteral("Anope did not link to InspIRCd within %1 ms").arg(timeoutMs));
}

bool InspircdServer::registerAccount(const QString& account, const QString& password,
                                     QString* errorOut) {
    // Writes the reason only when the caller passed errorOut, and always returns false so each
    // failure path can return its result directly.
    auto failWith = [errorOut](const QString& why) {
        if (errorOut)
            *errorOut = why;
        return false;
    };
    if (!options.services)
        return failWith(QStringLiteral("registerAccount needs a server started with services"));
    RawIrcClient client;
    if (!client.connectTo(port()))
        return failWith(client.errorString());
    client.registerAs(account.toUtf8());
    if (client.waitForCommand("001").isEmpty())
        return failWith(QStringLiteral("log-on failed: ") + client.errorString());
    client.send("PRIVMSG NickServ :REGISTER " + password.toUtf8() + ' ' + account.toUtf8() +
                "@test.local");
    const QByteArray reply = client.waitForLine([](const QByteArray& line) {
        return line.startsWith(":NickServ!") && RawIrcClient::commandOf(line) == "NOTICE";
    });
    // QUIT is sent before the reply is judged, so the client disconnects on success and failure
    // alike.
    client.send("QUIT");
    // Anope answers "Nickname <b>name</b> registered." on success.
    if (reply.isEmpty() || !reply.contains(" registered."))
        return failWith(
            QStringLiteral("NickServ did not register %1: %2")
                .arg(account, reply.isEmpty() ? client.errorString() : QString::fromUtf8(reply)));
    return true;
}

} // namespace testsupport
