/*
 * Maps chat message types to and from PRIVMSG and NOTICE texts. Classify reads a leading \x01
 * frame: its verb picks the type and its argument the text, and other verbs become CTCP queries or
 * are ignored. Compose picks NOTICE or PRIVMSG, applies the first matching wrapper, splits the
 * text to the byte budget that SendableTextBytes leaves after the wrapper's overhead, and builds
 * one IrcLines line per piece.
 */
#include "control/irc/IrcMessageTypes.h"

#include "chattypes/ChatModes.h"
#include "control/irc/IrcLines.h"
#include "control/irc/IrcTextSplitter.h"

namespace IrcMessageTypes {

namespace {

// The same markers thoughtLine writes, held as QString so a received thought can be matched
// against them.
const QString thoughtPrefix = QString::fromLatin1(IrcLines::thoughtPrefix);
const QString thoughtSuffix = QString::fromLatin1(IrcLines::thoughtSuffix);

// Strips a leading "AWAY" and the blank after it, so "AWAY : Gone" and "AWAY" round-trip.
QString AwayRest(const QString& text) {
    if (!text.startsWith(QLatin1String("AWAY"), Qt::CaseInsensitive))
        return text;
    QString rest = text.mid(4);
    if (rest.startsWith(QLatin1Char(' ')))
        rest.remove(0, 1);
    return rest;
}

int Bytes(const QString& text) {
    return static_cast<int>(text.toUtf8().size());
}

} // namespace

Incoming Classify(bool notice, const QString& text) {
    Incoming result;
    result.text = text;
    // Only a leading \x01 opens a frame; a closing one is dropped when present but is not
    // required.
    if (text.startsWith(QChar(0x01))) {
        QString body = text.mid(1);
        if (body.endsWith(QChar(0x01)))
            body.chop(1);
        const qsizetype space = body.indexOf(QLatin1Char(' '));
        // The verb ends at the first blank and is upper-cased, so "action" matches too;
        // "\x01VERSION\x01" gives verb VERSION and an empty argument.
        const QString verb = (space < 0 ? body : body.left(space)).toUpper();
        const QString argument = space < 0 ? QString() : body.mid(space + 1);
        if (verb == QLatin1String("ACTION")) {
            // The length check keeps prefix and suffix from overlapping: "thinks . o O ( )" ends
            // with a suffix that lies inside the prefix, so it stays an Action.
            if (argument.startsWith(thoughtPrefix) && argument.endsWith(thoughtSuffix) &&
                argument.size() >= thoughtPrefix.size() + thoughtSuffix.size()) {
                result.type = MessageType::Thought;
                result.text =
                    argument.mid(thoughtPrefix.size(),
                                 argument.size() - thoughtPrefix.size() - thoughtSuffix.size());
            } else {
                result.type = MessageType::Action;
                result.text = argument;
            }
        } else if (verb == QLatin1String("THOUGHT")) {
            result.type = MessageType::Thought;
            result.text = argument;
        } else if (verb == QLatin1String("SOUND")) {
            result.type = MessageType::Sound;
            result.text = argument;
        } else if (verb == QLatin1String("AWAY") && notice) {
            result.type = MessageType::AwayNotice;
            result.text =
                argument.isEmpty() ? QStringLiteral("AWAY") : QStringLiteral("AWAY ") + argument;
            return result;
        } else if (verb == QLatin1String("DATA") && notice) {
            result.type = MessageType::Data;
            const qsizetype tagEnd = argument.indexOf(QLatin1Char(' '));
            // The argument is "tag payload"; only the payload is kept, and without a blank the
            // text is empty.
            result.text = tagEnd < 0 ? QString() : argument.mid(tagEnd + 1);
            return result;
        } else {
            // Other CTCP: a query to answer in a PRIVMSG, a reply we never asked for in a NOTICE.
            result.kind = notice ? Incoming::Kind::Ignore : Incoming::Kind::CtcpQuery;
            result.ctcpVerb = verb;
            result.ctcpArgument = argument;
            return result;
        }
    }
    // Plain text and ACTION, THOUGHT and SOUND frames all get the Notice bit when they arrived in
    // a NOTICE.
    if (notice)
        result.type |= MessageType::Notice;
    return result;
}

QList<QByteArray> Compose(std::int32_t type, const QString& target, const QString& text,
                          const Context& c) {
    QList<QByteArray> lines;
    const bool noticeCarrier = type & (MessageType::Notice | MessageType::AwayNotice);
    const QString command = noticeCarrier ? QStringLiteral("NOTICE") : QStringLiteral("PRIVMSG");
    bool refused = false;
    // A budget of 0 means source and target leave no room: refused is set and no pieces return,
    // which Sound and AwayNotice must not take for an empty text.
    auto split = [&](const QString& piece, int frameBytes) {
        const int budget =
            SendableTextBytes(command, target, c.nick, c.user, c.host, frameBytes, c.lineLimit);
        if (budget == 0) {
            refused = true;
            return QStringList();
        }
        return SplitMessageText(piece, budget);
    };
    // Builders return an empty line for an invalid target; such lines are dropped, so Compose can
    // return an empty list.
    auto append = [&](const QByteArray& line) {
        if (!line.isEmpty())
            lines.append(line);
    };

    if (type & MessageType::Data) {
        for (const QString& piece : split(text, 20)) {
            if (c.ircx)
                append(IrcLines::dataLine(target, QString::fromLatin1(ircxDataTag), piece));
            else if (c.messageTags)
                append(IrcLines::tagmsgDataLine(target, piece));
            else
                append(IrcLines::dataNoticeLine(target, QString::fromLatin1(ircxDataTag), piece));
        }
        return lines;
    }
    if (type & MessageType::Sound) {
        const QString trimmed = text.trimmed();
        // The first word is the file and the rest the message; the file name's bytes add to the
        // frame, so a longer name leaves less room per piece.
        const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
        const QString file = space < 0 ? trimmed : trimmed.left(space);
        const QString message = space < 0 ? QString() : trimmed.mid(space + 1);
        const QStringList pieces = split(message, Bytes(file) + 9);
        if (refused)
            return {};
        if (pieces.isEmpty())
            append(IrcLines::soundLine(target, file));
        for (const QString& piece : pieces)
            append(IrcLines::soundLine(target, file, piece));
        return lines;
    }
    if (type & MessageType::Action) {
        for (const QString& piece : split(text, 9))
            append(IrcLines::actionLine(target, piece));
        return lines;
    }
    if (type & MessageType::Thought) {
        const int frame = 9 + Bytes(thoughtPrefix) + Bytes(thoughtSuffix);
        for (const QString& piece : split(text, frame))
            append(IrcLines::thoughtLine(target, piece));
        return lines;
    }
    if (type & MessageType::AwayNotice) {
        // Strips the "AWAY" that Classify puts in front, so a relayed away text does not carry it
        // twice.
        const QString rest = AwayRest(text);
        const QStringList pieces = split(rest, 7);
        if (refused)
            return {};
        if (pieces.isEmpty())
            append(IrcLines::awayNoticeLine(target, {}));
        for (const QString& piece : pieces)
            append(IrcLines::awayNoticeLine(target, piece));
        return lines;
    }
    for (const QString& piece : split(text, 0))
        append(noticeCarrier ? IrcLines::noticeLine(target, piece)
                             : IrcLines::privmsgLine(target, piece));
    return lines;
}

} // namespace IrcMessageTypes
