#include "chattypes/ChatModes.h"
#include "control/CertificateTrust.h"
#include "control/ControlErrors.h"
#include "control/DispatchException.h"
#include "control/StsPolicies.h"
#include "control/irc/IrcNumerics.h"
#include "control/irc/IrcServerAddress.h"
#include "control/irc/IrcSessionImpl.h"
#include "control/irc/IrcWireText.h"

#include <QDateTime>
#include <QTimer>

// Starting a log-on: checking the entries, choosing TLS when the host's policy asks for it, and
// opening the connection again on TLS when a plain server's policy says so.

void CIrcSession::Impl::connectAndLogOn(const QString& server, const QString& nickname,
                                        const QString& userName, const QString& realNameText,
                                        const QString& password, const QString& clientCertificate) {
    if (lifecycle.state() != ConnectionState::Disconnected)
        throw CDispatchException(ControlError::InvalidArgument,
                                 "The control is already connected.");
    resetSessionData();
    realName = realNameText;
    lifecycle.begin();
    const auto address = IrcServerAddress::Parse(server);
    const QString wireUser = userName.isEmpty() ? nickname : userName;
    QString certificateProblem;
    logOnCertificate = {};
    if (!clientCertificate.isEmpty())
        logOnCertificate.Load(clientCertificate, certificateProblem);
    if (!address) {
        lifecycle.failConnection(ControlError::BadServerText,
                                 QStringLiteral("\"%1\" is not a server name.").arg(server));
    } else if (!IsValidNickname(nickname)) {
        lifecycle.failConnection(
            ERR_ERRONEUSNICKNAME,
            QStringLiteral("\"%1\" cannot be used as a nickname.").arg(nickname));
    } else if (!IsValidWireParam(wireUser)) {
        lifecycle.failConnection(
            ControlError::InvalidParameter,
            QStringLiteral("\"%1\" cannot be used as a user name.").arg(wireUser));
    } else if (password.contains(QLatin1Char('\r')) || password.contains(QLatin1Char('\n')) ||
               password.contains(QChar(0))) {
        lifecycle.failConnection(
            ControlError::InvalidParameter,
            QStringLiteral("A password cannot hold line breaks or NUL characters."));
    } else if (!certificateProblem.isEmpty()) {
        lifecycle.failConnection(ControlError::InvalidParameter, certificateProblem);
    } else {
        logOnSettings = {nickname, wireUser, realNameText, password};
        stsFollowed = false;
        IrcServerAddress target = *address;
        // A host that asked for TLS before is never spoken to in plain text while that lasts.
        if (const auto port = CStsPolicies(CRegistryStore())
                                  .PortFor(target.host, QDateTime::currentSecsSinceEpoch());
            port && !target.tls) {
            target.tls = true;
            target.port = *port;
            serverText(ServerTextKind::Notice,
                       QStringLiteral("%1 asked for secure connections: using TLS on port %2.")
                           .arg(target.host)
                           .arg(target.port));
        }
        openLogOn(target);
    }
    schedulePump();
}

IrcRegistration::Output CIrcSession::Impl::registrationOutput(const IrcServerAddress& address) {
    IrcRegistration::Output out;
    out.serverText = [this](int kind, const QString& text) { serverText(kind, text); };
    out.ircxChanged = [this](bool on) {
        model.setIrcx(on);
        // An IRCX server that advertises nothing has the IRCX room and member modes.
        if (on && !model.isupportSeen())
            model.setIsupport(IrcIsupport::ircxDefaults());
    };
    out.stsUpgrade = [this, address](quint16 port) { return followSts(address, port); };
    out.stsPolicy = [host = address.host, port = address.port](qint64 seconds) {
        CStsPolicies(CRegistryStore())
            .Remember(host, port, seconds, QDateTime::currentSecsSinceEpoch());
    };
    return out;
}

void CIrcSession::Impl::openLogOn(const IrcServerAddress& address) {
    IrcConnection::TrustCheck trust = options.trustsCertificate;
    if (!trust) {
        // Without a test's answer, the user's own store holds the trusted certificates.
        trust = [store = CCertificateTrust(CRegistryStore())](const QString& host,
                                                              const QByteArray& sha256) {
            return store.IsTrusted(host, sha256);
        };
    }
    IrcRegistration::Settings settings = logOnSettings;
    settings.tls = address.tls;
    // The certificate is only shown over TLS, where the server can see it.
    settings.clientCertificate = address.tls && !logOnCertificate.IsNull();
    lifecycle.open(address, std::move(settings), registrationOutput(address), std::move(trust),
                   settings.clientCertificate ? &logOnCertificate : nullptr);
}

bool CIrcSession::Impl::followSts(const IrcServerAddress& address, quint16 port) {
    // Followed once per log-on: a server cannot send the client round in circles.
    if (stsFollowed)
        return false;
    stsFollowed = true;
    IrcServerAddress secure = address;
    secure.tls = true;
    secure.port = port;
    serverText(ServerTextKind::Notice,
               QStringLiteral("%1 asks for a secure connection: connecting again with TLS on "
                              "port %2.")
                   .arg(secure.host)
                   .arg(port));
    // Not from inside the handshake that asked: the connection it runs on goes away.
    QTimer::singleShot(0, &q, [this, secure] {
        const ConnectionState state = lifecycle.state();
        if (state != ConnectionState::Connected && state != ConnectionState::LoggingOn)
            return;
        lifecycle.dropForReopen();
        openLogOn(secure);
        schedulePump();
    });
    return true;
}
