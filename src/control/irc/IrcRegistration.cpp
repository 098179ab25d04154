/*
 * Drives the log-on handshake: start() writes the opening lines, and each received message is
 * offered to handle(), which claims CAP, AUTHENTICATE and the handshake numerics and returns false
 * for the rest. Capability negotiation gathers the CAP LS listing, may hand over to an STS policy,
 * picks a SASL mechanism and requests the wanted capabilities. pendingRequests counts unanswered
 * requests; CAP END goes out only when none are pending, SASL is not running and registration has
 * not happened. SASL moves through None, WaitingPlus, Sent and Done. After the welcome, the same
 * object keeps following CAP NEW/DEL and the IRCX replies.
 */
#include "control/irc/IrcRegistration.h"

#include "chattypes/ChatModes.h"
#include "control/StsPolicies.h"
#include "control/irc/IrcLines.h"
#include "control/irc/IrcNumerics.h"

namespace {

// Empty when the message has no parameters, so callers need no size check.
QString LastParam(const IrcMessage& m) {
    return m.params.isEmpty() ? QString() : m.params.last();
}

// Splits on single spaces and drops empty pieces, so "a  b " gives two words.
QStringList Words(const QString& text) {
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Number of alternative nicknames tried before registration is reported as failed.
constexpr int maxNickTries = 5;

} // namespace

// The first attempted nickname is the configured one.
IrcRegistration::IrcRegistration(Settings s, Output o)
    : settings(std::move(s)), out(std::move(o)), attempt(settings.nickname) {}

// Built once; the order here is the order the capabilities appear in the CAP REQ, after "sasl"
// when that is asked for.
const QStringList& IrcRegistration::wantedCapabilities() {
    static const QStringList wanted = {
        QStringLiteral("multi-prefix"),   QStringLiteral("userhost-in-names"),
        QStringLiteral("away-notify"),    QStringLiteral("chghost"),
        QStringLiteral("invite-notify"),  QStringLiteral("extended-join"),
        QStringLiteral("server-time"),    QStringLiteral("message-tags"),
        QStringLiteral("account-notify"), QStringLiteral("echo-message"),
    };
    return wanted;
}

void IrcRegistration::start() {
    // IRCX first: an IRCX server switches IRCX mode on before registration, a plain server
    // answers 451 or 421 and nothing else changes.
    out.send(IrcLines::ircxLine());
    // CAP LS goes before NICK and USER so a server that supports CAP holds registration until CAP
    // END.
    out.send(IrcLines::capLsLine());
    // PASS is sent only when a password is set, and always ahead of NICK and USER.
    if (!settings.password.isEmpty())
        out.send(IrcLines::passLine(settings.password));
    out.send(IrcLines::nickLine(settings.nickname));
    // An empty user name falls back to the nickname and an empty real name to the user name;
    // nickname "bob" with both empty sends "bob" for both.
    const QString user = settings.userName.isEmpty() ? settings.nickname : settings.userName;
    const QString real = settings.realName.isEmpty() ? user : settings.realName;
    out.send(IrcLines::userLine(user, real));
}

bool IrcRegistration::handle(const IrcMessage& m) {
    if (m.command == QLatin1String("CAP")) {
        handleCap(m);
        return true;
    }
    if (m.command == QLatin1String("AUTHENTICATE")) {
        // The EXTERNAL check must come first: the PLAIN branch below matches the same '+' without
        // looking at the mechanism.
        if (saslState == Sasl::WaitingPlus && m.param(0) == QLatin1String("+") &&
            saslMechanism == QLatin1String("EXTERNAL")) {
            // The certificate says who we are: the answer is empty.
            out.send(IrcLines::authenticateLine(QStringLiteral("+")));
            saslState = Sasl::Sent;
        } else if (saslState == Sasl::WaitingPlus && m.param(0) == QLatin1String("+")) {
            // PLAIN uses the user name, or the nickname when that is empty, as both identities,
            // with the configured password.
            const QString authcid =
                settings.userName.isEmpty() ? settings.nickname : settings.userName;
            for (const QByteArray& line :
                 IrcLines::saslPlainLines(authcid, authcid, settings.password))
                out.send(line);
            saslState = Sasl::Sent;
        } else if (saslState == Sasl::Sent && m.param(0) == QLatin1String("+")) {
            // Asked again after the credentials: the server did not take them, and waiting
            // for an answer only delays the log-on.
            out.send(IrcLines::authenticateLine(QStringLiteral("*")));
            saslOver(false, QStringLiteral("the server asked for the credentials again"));
        }
        // Every AUTHENTICATE is claimed, even one that fits no state.
        return true;
    }
    if (!m.isNumeric())
        return false;
    const int n = m.numeric();
    if (n == RPL_WELCOME) {
        isRegistered = true;
        // The welcome's first parameter is the nickname the server actually assigned.
        attempt = m.param(0);
        // ISIRCX is sent at most once, and only when no IRCX answer came during the handshake.
        if (!ircxAnswered && !isircxSent) {
            isircxSent = true;
            out.send(IrcLines::isircxLine());
        }
        return false; // the session takes the welcome too
    }
    if (n == ERR_INVALIDCAPCMD) {
        // A server that rejects a CAP subcommand gets CAP END, so registration is not held up.
        if (!capEnded && !isRegistered)
            endNegotiation();
        return true;
    }
    // The SASL numerics are claimed only once SASL has started; before that they fall through to
    // the checks below.
    if (saslState != Sasl::None && n >= RPL_LOGGEDIN && n <= RPL_SASLMECHS) {
        switch (n) {
        case RPL_SASLSUCCESS:
        case ERR_SASLALREADY:
            saslOver(true, LastParam(m));
            break;
        case ERR_NICKLOCKED:
        case ERR_SASLFAIL:
        case ERR_SASLTOOLONG:
        case ERR_SASLABORTED:
            saslOver(false, LastParam(m));
            break;
        case RPL_LOGGEDIN:
            out.serverText(ServerTextKind::Notice, LastParam(m));
            break;
        default:
            break;
        }
        return true;
    }
    // These three numerics also answer the IRCX offer; ircxReply decides whether the handshake
    // claims them.
    if (n == IRCRPL_IRCX || n == ERR_UNKNOWNCOMMAND || n == ERR_NOTREGISTERED)
        return ircxReply(m);
    // Before the welcome every other numeric is checked as a nickname or access refusal; after it,
    // nothing else is claimed.
    if (!isRegistered)
        return nicknameRefused(m);
    return false;
}

void IrcRegistration::handleCap(const IrcMessage& m) {
    capAnswered = true;
    // The subcommand follows the target; upper-casing lets "cap * ls" match too.
    const QString sub = m.param(1).toUpper();
    if (sub == QLatin1String("LS")) {
        capLs(m);
    } else if (sub == QLatin1String("ACK")) {
        capAck(Words(LastParam(m)));
    } else if (sub == QLatin1String("NAK")) {
        capNak(Words(LastParam(m)));
    } else if (sub == QLatin1String("NEW")) {
        QStringList wanted;
        for (const QString& cap : Words(LastParam(m))) {
            // For "sasl=PLAIN,EXTERNAL" the name is "sasl" and the value "PLAIN,EXTERNAL"; a
            // capability without '=' gets an empty value.
            const QString name = cap.section(QLatin1Char('='), 0, 0);
            offered.insert(name, cap.section(QLatin1Char('='), 1));
            // Only wanted capabilities that are not yet enabled are requested; "sasl" is not in
            // the wanted list, so a late SASL offer is not taken up.
            if (wantedCapabilities().contains(name) && !enabled.contains(name))
                wanted << name;
        }
        if (!wanted.isEmpty())
            request(wanted);
    } else if (sub == QLatin1String("DEL")) {
        for (const QString& cap : Words(LastParam(m))) {
            // Each named capability is dropped from both the offered and the enabled sets.
            offered.remove(cap);
            enabled.remove(cap);
        }
    }
}

void IrcRegistration::capLs(const IrcMessage& m) {
    // "CAP * LS * :a b" continues; "CAP * LS :c d" ends the listing.
    const bool more = m.params.size() >= 4 && m.param(2) == QLatin1String("*");
    lsCollected << Words(LastParam(m));
    // lsDone makes any later LS listing only add to lsCollected, without negotiating again.
    if (more || lsDone)
        return;
    lsDone = true;
    for (const QString& cap : lsCollected)
        offered.insert(cap.section(QLatin1Char('='), 0, 0), cap.section(QLatin1Char('='), 1));
    // When the STS policy moves the connection elsewhere, nothing is requested here.
    if (followSts())
        return;
    QStringList wanted;
    // "sasl" leads the request whenever a mechanism fits.
    saslMechanism = chooseSaslMechanism();
    if (!saslMechanism.isEmpty())
        wanted << QStringLiteral("sasl");
    for (const QString& cap : wantedCapabilities()) {
        if (offered.contains(cap))
            wanted << cap;
    }
    // With nothing to ask for, CAP END goes out at once.
    if (wanted.isEmpty())
        endNegotiation();
    else
        request(wanted);
}

QString IrcRegistration::chooseSaslMechanism() const {
    if (!offered.contains(QStringLiteral("sasl")))
        return {};
    const QString value = offered.value(QStringLiteral("sasl"));
    const auto offers = [&value](const QString& mechanism) {
        // A bare "sasl" with no value counts as offering every mechanism. With "sasl=plain", PLAIN
        // is accepted (case-insensitively) and EXTERNAL refused.
        return value.isEmpty() ||
               value.split(QLatin1Char(',')).contains(mechanism, Qt::CaseInsensitive);
    };
    if (settings.clientCertificate && offers(QStringLiteral("EXTERNAL")))
        return QStringLiteral("EXTERNAL");
    if (!settings.password.isEmpty() && offers(QStringLiteral("PLAIN")))
        return QStringLiteral("PLAIN");
    return {};
}

bool IrcRegistration::followSts() {
    const auto it = offered.constFind(QStringLiteral("sts"));
    if (it == offered.constEnd())
        return false;
    // Over TLS only a non-negative duration is passed on, and negotiation continues on this
    // connection.
    if (settings.tls) {
        const qint64 duration = CStsPolicies::ValueOf(*it, QStringLiteral("duration"));
        if (duration >= 0 && out.stsPolicy)
            out.stsPolicy(duration);
        return false;
    }
    // Over plain text the policy cannot be trusted to last, only followed.
    const qint64 port = CStsPolicies::ValueOf(*it, QStringLiteral("port"));
    // True only when a port in 1..65535 is named and the owner's stsUpgrade reconnects there; a
    // port of 6697 with stsUpgrade returning true stops this handshake.
    return port > 0 && port <= 65535 && out.stsUpgrade && out.stsUpgrade(quint16(port));
}

void IrcRegistration::request(const QStringList& caps) {
    // Each CAP REQ counts as one pending answer, settled by one ACK or NAK.
    ++pendingRequests;
    out.send(IrcLines::capReqLine(caps));
}

void IrcRegistration::capAck(const QStringList& caps) {
    --pendingRequests;
    // A name prefixed with '-' in an ACK disables that capability.
    for (const QString& cap : caps) {
        if (cap.startsWith(QLatin1Char('-')))
            enabled.remove(cap.mid(1));
        else
            enabled.insert(cap);
    }
    // SASL starts only from None and before the welcome. The mechanism name opens the exchange,
    // and negotiation stays open until saslOver.
    if (caps.contains(QLatin1String("sasl")) && saslState == Sasl::None && !isRegistered) {
        saslState = Sasl::WaitingPlus;
        out.send(IrcLines::authenticateLine(saslMechanism));
        if (out.saslRunning)
            out.saslRunning(true);
        return;
    }
    maybeEndNegotiation();
}

void IrcRegistration::capNak(const QStringList& caps) {
    --pendingRequests;
    // A request is taken or refused whole: ask again one by one.
    if (caps.size() > 1) {
        for (const QString& cap : caps)
            request({cap});
    }
    maybeEndNegotiation();
}

void IrcRegistration::maybeEndNegotiation() {
    // Testing <= 0 keeps an unrequested ACK or NAK, which drives the count below zero, from
    // blocking CAP END.
    if (pendingRequests <= 0 && !saslInProgress() && !isRegistered)
        endNegotiation();
}

void IrcRegistration::endNegotiation() {
    // Guarded so CAP END is sent at most once and never after the welcome.
    if (capEnded || isRegistered)
        return;
    capEnded = true;
    out.send(IrcLines::capEndLine());
}

void IrcRegistration::saslOver(bool success, const QString& text) {
    // Done is final: a later success or failure is ignored.
    if (saslState == Sasl::Done)
        return;
    saslState = Sasl::Done;
    if (out.saslRunning)
        out.saslRunning(false);
    // Success is not announced; only a failure reaches the user, as a notice carrying the server's
    // text.
    if (!success)
        out.serverText(ServerTextKind::Notice,
                       QStringLiteral("SASL authentication failed: %1").arg(text));
    maybeEndNegotiation();
}

void IrcRegistration::saslTimedOut() {
    // Does nothing unless SASL is waiting or sent; otherwise it aborts with '*', and saslOver may
    // then let CAP END go out.
    if (!saslInProgress())
        return;
    out.send(IrcLines::authenticateLine(QStringLiteral("*")));
    saslOver(false, QStringLiteral("the server did not answer"));
}

bool IrcRegistration::nicknameRefused(const IrcMessage& m) {
    const int n = m.numeric();
    if (n == ERR_ERRONEUSNICKNAME) {
        // Shown as "reason: nick", with the reason from the last parameter and the refused
        // nickname from param(1).
        out.fail(n, LastParam(m) + QStringLiteral(": ") + m.param(1));
        return true;
    }
    // These refusals end the log-on; no alternative nickname is tried.
    if (n == ERR_PASSWDMISMATCH || n == ERR_YOUREBANNEDCREEP || n == ERR_NOPERMFORHOST ||
        n == ERR_NOOPERHOST) {
        out.fail(n, LastParam(m));
        return true;
    }
    if (n != ERR_NICKNAMEINUSE && n != ERR_NICKCOLLISION && n != ERR_UNAVAILRESOURCE)
        return false;
    // After maxNickTries alternatives, the configured nickname is reported as refused.
    if (nickTries >= maxNickTries) {
        out.fail(n, QStringLiteral("%1: %2").arg(settings.nickname, LastParam(m)));
        return true;
    }
    ++nickTries;
    // Alternatives stay within nickLength by cutting the nickname to one less than it, and to at
    // least one character. With the default 9, "longnickname" becomes "longnick_", then
    // "longnick1", "longnick2" and so on.
    const int room = std::max(1, nickLength - 1);
    if (nickTries == 1)
        attempt = settings.nickname.left(room) + QLatin1Char('_');
    else
        attempt = settings.nickname.left(room) + QString::number(nickTries - 1);
    out.send(IrcLines::nickLine(attempt));
    return true;
}

bool IrcRegistration::ircxReply(const IrcMessage& m) {
    const int n = m.numeric();
    if (n == IRCRPL_IRCX) {
        ircxAnswered = true;
        // 800 <target> <state> <version> <packages> <maxmsg> <options>
        const bool on = m.param(1) == QLatin1String("1");
        bool ok = false;
        // param(4) is the maximum message length; a value that is not a number or is below 256
        // keeps the earlier limit.
        const int limit = m.param(4).toInt(&ok);
        if (ok && limit >= 256)
            maxMessage = limit;
        if (!on) {
            out.send(IrcLines::ircxLine()); // available but off: switch it on
            return true;
        }
        // ircxChanged fires only when IRCX goes from off to on.
        if (!ircxOn) {
            ircxOn = true;
            if (out.ircxChanged)
                out.ircxChanged(true);
        }
        return true;
    }
    // In the unknown-command reply, param(1) names the refused command.
    const QString refused = m.param(1).toUpper();
    if (n == ERR_UNKNOWNCOMMAND) {
        if (refused == QLatin1String("ISIRCX") || refused == QLatin1String("IRCX")) {
            // The note that IRCX is missing is shown once and only after the welcome; refusals
            // before it are claimed silently.
            if (isRegistered && !ircxAnswered) {
                ircxAnswered = true;
                out.serverText(ServerTextKind::Message,
                               QStringLiteral("server does not support IRCX"));
            }
            return true;
        }
        return refused == QLatin1String("CAP"); // a server without CAP
    }
    // 451 before registration answers the IRCX offer on a plain server.
    return !isRegistered;
}
