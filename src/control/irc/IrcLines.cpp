/*
 * Builds outgoing IRC protocol lines as UTF-8 bytes, one function per command. Most go through
 * LineBuilder, which appends middle parameters, free text, CTCP frames or a data last parameter,
 * and keeps a validity flag; any bad piece makes done() return an empty QByteArray, which
 * IrcLifecycle::send refuses to send. withTags() puts an IRCv3 tag prefix in front of a finished
 * line. Fixed lines such as CAP LS 302, CAP END and the IRCX probes are literals.
 */
#include "IrcLines.h"

#include "control/irc/IrcParser.h"
#include "control/irc/IrcWireText.h"

namespace {

// Collects one line; any invalid middle parameter spoils it, so done() gives an empty result.
class LineBuilder {
public:
    explicit LineBuilder(QLatin1String command) : out(command) {}

    // The parameter is appended even when invalid; only the ok flag decides what done() returns.
    LineBuilder& middle(const QString& param) {
        ok = ok && IsValidWireParam(param);
        out += QLatin1Char(' ');
        out += param;
        return *this;
    }
    LineBuilder& middleIf(bool present, const QString& param) {
        return present ? middle(param) : *this;
    }
    // Free text: always ':'-prefixed, line breaks and NUL cleaned.
    LineBuilder& text(const QString& free) {
        // Free text is never validated, only cleaned, so it cannot spoil the line.
        out += QLatin1String(" :");
        out += StripLineBreaks(free);
        return *this;
    }
    // Free text only when there is some (QUIT, AWAY, PART and KICK may go without).
    LineBuilder& optionalText(const QString& free) { return free.isEmpty() ? *this : text(free); }
    // A CTCP frame as the trailing parameter.
    LineBuilder& ctcp(QLatin1String verb, const QString& body) {
        // The body goes through StripCtcpText before it sits between the \x01 delimiters; a
        // verb-only frame has no space.
        out += QLatin1String(" :\x01");
        out += verb;
        if (!body.isEmpty()) {
            out += QLatin1Char(' ');
            out += StripCtcpText(body);
        }
        out += QLatin1Char('\x01');
        return *this;
    }
    // A last parameter that is data, not text (a password, a PING token): it must not hold a
    // line break or NUL, and gets ':' only when it needs one.
    LineBuilder& last(const QString& param) {
        // Examples: "abc" gives " abc", "a b" gives " :a b", ":x" gives " ::x", and an empty value
        // gives " :" so the parameter still exists.
        for (const QChar c : param) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
                ok = false;
        }
        out += QLatin1Char(' ');
        if (param.isEmpty() || param.startsWith(QLatin1Char(':')) ||
            param.contains(QLatin1Char(' ')))
            out += QLatin1Char(':');
        out += param;
        return *this;
    }
    LineBuilder& fail() {
        ok = false;
        return *this;
    }
    QByteArray done() const { return ok ? out.toUtf8() : QByteArray(); }

private:
    QString out;
    bool ok = true;
};

LineBuilder cmd(const char* command) {
    return LineBuilder(QLatin1String(command));
}

// Rejects characters that would end the key or the tag list, or break the line: space, ';', '=',
// CR, LF and NUL.
bool validTagKey(const QString& key) {
    if (key.isEmpty())
        return false;
    for (const QChar c : key) {
        if (c == QLatin1Char(' ') || c == QLatin1Char(';') || c == QLatin1Char('=') ||
            c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            return false;
    }
    return true;
}

} // namespace

namespace IrcLines {

QByteArray passLine(const QString& password) {
    return cmd("PASS").last(password).done();
}

QByteArray nickLine(const QString& nickname) {
    return cmd("NICK").middle(nickname).done();
}

// Sends the fixed "0" and "*" in the two middle fields, for example "USER alice 0 * :Real Name".
QByteArray userLine(const QString& userName, const QString& realName) {
    return cmd("USER")
        .middle(userName)
        .middle(QStringLiteral("0"))
        .middle(QStringLiteral("*"))
        .text(realName)
        .done();
}

QByteArray capLsLine() {
    return QByteArrayLiteral("CAP LS 302");
}

// Each capability is checked alone, and the list is then sent as one trailing parameter:
// {"sasl","message-tags"} gives "CAP REQ :sasl message-tags".
QByteArray capReqLine(const QStringList& capabilities) {
    LineBuilder b = cmd("CAP");
    b.middle(QStringLiteral("REQ"));
    for (const QString& cap : capabilities) {
        if (!IsValidWireParam(cap))
            b.fail();
    }
    return b.text(capabilities.join(QLatin1Char(' '))).done();
}

QByteArray capEndLine() {
    return QByteArrayLiteral("CAP END");
}

QByteArray authenticateLine(const QString& argument) {
    return cmd("AUTHENTICATE").middle(argument).done();
}

// Base64 of authzid NUL authcid NUL password is sent in 400-byte pieces. A payload that is empty
// or an exact multiple of 400 gets a final "AUTHENTICATE +": 800 bytes give two pieces and then
// "+", 450 bytes give 400 and 50 with no "+", and an empty payload gives only "+".
QList<QByteArray> saslPlainLines(const QString& authzid, const QString& authcid,
                                 const QString& password) {
    const QByteArray payload =
        (authzid.toUtf8() + '\0' + authcid.toUtf8() + '\0' + password.toUtf8()).toBase64();
    constexpr qsizetype chunk = 400;
    QList<QByteArray> lines;
    for (qsizetype pos = 0; pos < payload.size(); pos += chunk)
        lines.append("AUTHENTICATE " + payload.mid(pos, chunk));
    if (payload.isEmpty() || payload.size() % chunk == 0)
        lines.append(QByteArrayLiteral("AUTHENTICATE +"));
    return lines;
}

// PING always sends its token as ':' text; PONG echoes the token as data through last().
QByteArray pingLine(const QString& token) {
    return cmd("PING").text(token).done();
}

QByteArray pongLine(const QString& token) {
    return cmd("PONG").last(token).done();
}

QByteArray quitLine(const QString& message) {
    return cmd("QUIT").optionalText(message).done();
}

QByteArray operLine(const QString& name, const QString& password) {
    return cmd("OPER").middle(name).last(password).done();
}

QByteArray userhostLine(const QString& nickname) {
    return cmd("USERHOST").middle(nickname).done();
}

// A key must pass IsValidRoomKey as well as the middle-parameter check; an empty key sends no key
// parameter.
QByteArray joinLine(const QString& room, const QString& key) {
    LineBuilder b = cmd("JOIN");
    b.middle(room);
    if (!key.isEmpty()) {
        if (!IsValidRoomKey(key))
            b.fail();
        b.middle(key);
    }
    return b.done();
}

QByteArray partLine(const QString& room, const QString& reason) {
    return cmd("PART").middle(room).optionalText(reason).done();
}

QByteArray namesLine(const QString& room) {
    return cmd("NAMES").middle(room).done();
}

QByteArray topicLine(const QString& room, const QString& topic) {
    return cmd("TOPIC").middle(room).text(topic).done();
}

QByteArray topicQueryLine(const QString& room) {
    return cmd("TOPIC").middle(room).done();
}

QByteArray kickLine(const QString& room, const QString& nickname, const QString& reason) {
    return cmd("KICK").middle(room).middle(nickname).optionalText(reason).done();
}

QByteArray inviteLine(const QString& nickname, const QString& room) {
    return cmd("INVITE").middle(nickname).middle(room).done();
}

// Empty modes with arguments has no valid line and returns empty; empty modes without arguments is
// a mode query on the target.
QByteArray modeLine(const QString& target, const QString& modes, const QStringList& args) {
    LineBuilder b = cmd("MODE");
    b.middle(target);
    if (modes.isEmpty())
        return args.isEmpty() ? b.done() : QByteArray();
    b.middle(modes);
    for (const QString& arg : args)
        b.middle(arg);
    return b.done();
}

QByteArray listLine(const QString& filter) {
    return cmd("LIST").middleIf(!filter.isEmpty(), filter).done();
}

QByteArray whoLine(const QString& mask) {
    return cmd("WHO").middle(mask).done();
}

QByteArray whoisLine(const QString& nickname) {
    return cmd("WHOIS").middle(nickname).done();
}

QByteArray awayLine(const QString& text) {
    return cmd("AWAY").optionalText(text).done();
}

QByteArray silenceLine(const QString& maskWithSign) {
    return cmd("SILENCE").middle(maskWithSign).done();
}

QByteArray privmsgLine(const QString& target, const QString& text) {
    return cmd("PRIVMSG").middle(target).text(text).done();
}

QByteArray noticeLine(const QString& target, const QString& text) {
    return cmd("NOTICE").middle(target).text(text).done();
}

QByteArray actionLine(const QString& target, const QString& text) {
    return cmd("PRIVMSG").middle(target).ctcp(QLatin1String("ACTION"), text).done();
}

// A thought is an ACTION whose body is wrapped in thoughtPrefix and thoughtSuffix.
QByteArray thoughtLine(const QString& target, const QString& text) {
    const QString body = QLatin1String(thoughtPrefix) + text + QLatin1String(thoughtSuffix);
    return cmd("PRIVMSG").middle(target).ctcp(QLatin1String("ACTION"), body).done();
}

// The file name must be a single parameter with no \x01, which would end the CTCP frame early; it
// is joined to the optional text by one space.
QByteArray soundLine(const QString& target, const QString& file, const QString& text) {
    if (!IsValidWireParam(file) || file.contains(QChar(1)))
        return {};
    const QString body = text.isEmpty() ? file : file + QLatin1Char(' ') + text;
    return cmd("PRIVMSG").middle(target).ctcp(QLatin1String("SOUND"), body).done();
}

QByteArray awayNoticeLine(const QString& target, const QString& text) {
    return cmd("NOTICE").middle(target).ctcp(QLatin1String("AWAY"), text).done();
}

// Same rule as soundLine for the tag: one parameter with no \x01, then the optional payload.
QByteArray dataNoticeLine(const QString& target, const QString& tag, const QString& payload) {
    if (!IsValidWireParam(tag) || tag.contains(QChar(1)))
        return {};
    const QString body = payload.isEmpty() ? tag : tag + QLatin1Char(' ') + payload;
    return cmd("NOTICE").middle(target).ctcp(QLatin1String("DATA"), body).done();
}

QByteArray ctcpReplyLine(const QString& target, const QString& verb, const QString& text) {
    if (!IsValidWireParam(verb) || verb.contains(QChar(1)))
        return {};
    // QLatin1String does not own its bytes, so the converted verb is kept in latinVerb for the
    // whole build.
    const QByteArray latinVerb = verb.toLatin1();
    return cmd("NOTICE").middle(target).ctcp(QLatin1String(latinVerb), text).done();
}

// If the TAGMSG line is invalid it is empty, and withTags() then returns it unchanged, so nothing
// is sent.
QByteArray tagmsgDataLine(const QString& target, const QString& payload) {
    const QByteArray line = cmd("TAGMSG").middle(target).done();
    return withTags({{QString::fromLatin1(vendorDataTag), payload}}, line);
}

// Tags come out in QMap key order, separated by ';'; a tag with an empty value is written as its
// key alone. One invalid key discards the whole line, and no tags or an empty line leave the line
// as it is.
QByteArray withTags(const QMap<QString, QString>& tags, const QByteArray& line) {
    if (tags.isEmpty() || line.isEmpty())
        return line;
    QString prefix = QStringLiteral("@");
    for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
        if (!validTagKey(it.key()))
            return {};
        if (it != tags.cbegin())
            prefix += QLatin1Char(';');
        prefix += it.key();
        if (!it.value().isEmpty())
            prefix += QLatin1Char('=') + EscapeTagValue(it.value());
    }
    return prefix.toUtf8() + ' ' + line;
}

QByteArray ircxLine() {
    return QByteArrayLiteral("IRCX");
}

QByteArray isircxLine() {
    return QByteArrayLiteral("ISIRCX");
}

QByteArray modeIsircxLine() {
    return QByteArrayLiteral("MODE ISIRCX");
}

QByteArray whisperLine(const QString& room, const QString& nicknames, const QString& text) {
    return cmd("WHISPER").middle(room).middle(nicknames).text(text).done();
}

// The payload is escaped with EscapeIrcxText first, and then cleaned again as free text.
QByteArray dataLine(const QString& target, const QString& tag, const QString& payload) {
    LineBuilder b = cmd("DATA");
    b.middle(target).middle(tag);
    b.text(EscapeIrcxText(payload));
    return b.done();
}

// Properties are comma-joined into one middle parameter, so a property holding a space spoils the
// line.
QByteArray propQueryLine(const QString& target, const QStringList& properties) {
    return cmd("PROP").middle(target).middle(properties.join(QLatin1Char(','))).done();
}

QByteArray propSetLine(const QString& target, const QString& property, const QString& value) {
    return cmd("PROP").middle(target).middle(property).text(EscapeIrcxText(value)).done();
}

// Both parts are optional: no queries and a limit of 0 or less give a bare "LISTX".
QByteArray listxLine(const QStringList& queries, int limit) {
    LineBuilder b = cmd("LISTX");
    if (!queries.isEmpty())
        b.middle(queries.join(QLatin1Char(',')));
    if (limit > 0)
        b.middle(QString::number(limit));
    return b.done();
}

// A negative minutes value means no time-out; the reason can only follow a time-out, for example
// "ACCESS #r ADD DENY *!*@h 10 :spam".
QByteArray accessAddLine(const QString& target, const QString& level, const QString& mask,
                         int minutes, const QString& reason) {
    LineBuilder b = cmd("ACCESS");
    b.middle(target).middle(QStringLiteral("ADD")).middle(level).middle(mask);
    if (minutes >= 0) {
        b.middle(QString::number(minutes));
        if (!reason.isEmpty())
            b.text(reason);
    } else if (!reason.isEmpty()) {
        return {}; // the draft's grammar has no reason without a time-out
    }
    return b.done();
}

QByteArray accessDeleteLine(const QString& target, const QString& level, const QString& mask) {
    return cmd("ACCESS")
        .middle(target)
        .middle(QStringLiteral("DELETE"))
        .middle(level)
        .middle(mask)
        .done();
}

QByteArray accessListLine(const QString& target) {
    return cmd("ACCESS").middle(target).middle(QStringLiteral("LIST")).done();
}

QByteArray killLine(const QString& nickname, const QString& reason) {
    return cmd("KILL").middle(nickname).text(reason).done();
}

// Same shape as modeLine: empty modes with arguments returns empty, and the arguments follow the
// mode string one by one.
QByteArray createLine(const QString& room, const QString& modes, const QStringList& args) {
    LineBuilder b = cmd("CREATE");
    b.middle(room);
    if (modes.isEmpty())
        return args.isEmpty() ? b.done() : QByteArray();
    b.middle(modes);
    for (const QString& arg : args)
        b.middle(arg);
    return b.done();
}

} // namespace IrcLines
