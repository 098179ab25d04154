/*
 * Turns received message, notice, WHISPER, DATA, TAGMSG and INVITE lines into the control's room,
 * private and invitation events, and composes outgoing message lines. Each handler first filters
 * the line: too few parameters, ignored senders, rooms not Inside, or our own echoes. It then
 * hands the text to deliverMessage, which chooses between a room message, a whisper in a room's
 * context and a private message, and queues the event with post. When echo-message is on, sending
 * records lines through expectEcho so that isOwnEcho can drop each echo once. awaitingEcho is the
 * state that sending and receiving share.
 */
#include "chattypes/ChatModes.h"
#include "control/irc/IrcLines.h"
#include "control/irc/IrcMessageTypes.h"
#include "control/irc/IrcModes.h"
#include "control/irc/IrcNumerics.h"
#include "control/irc/IrcParser.h"
#include "control/irc/IrcSessionImpl.h"

#include <QDateTime>

namespace {

// At most one CTCP answer per folded nickname in this many milliseconds; a query that comes sooner
// is dropped, not delayed.
constexpr qint64 ctcpAnswerSpacingMs = 2000;
// No CTCP answer is made while more than this many lines wait behind flood control, so queries
// cannot fill the outgoing queue.
constexpr int ctcpMaxWaiting = 5;
constexpr qsizetype kMaxLineBytes = 510; // the 512 of a line, CR LF not counted
// Sent lines whose echo is still expected; older ones were refused or lost.
constexpr std::size_t kMaxAwaitingEcho = 256;

// The server's time of a line (server-time), for the view to show instead of its own clock.
CVariant LineTime(const IrcMessage& m) {
    // A missing or empty time tag gives an empty CVariant, meaning the line carries no server
    // time.
    const QString time = m.tags.value(QStringLiteral("time"));
    return time.isEmpty() ? CVariant() : CVariant::String(time.toStdString());
}

} // namespace

// A line is the server's when it has no prefix, or when its prefix has no '!' and either holds a
// dot or equals the server's name; a "nick!user@host" prefix never counts.
bool CIrcSession::Impl::isServerSource(const IrcMessage& m) const {
    return m.prefix.isEmpty() || (!m.prefix.contains(QLatin1Char('!')) &&
                                  (m.prefix.contains(QLatin1Char('.')) || m.prefix == serverName));
}

void CIrcSession::Impl::deliverMessage(const QString& target, const QString& sender,
                                       std::int32_t type, const QString& text,
                                       const IrcMessage& m) {
    // A message from nobody or to nobody (a line cut short) has no one to show it for.
    if (sender.isEmpty() || target.isEmpty())
        return;
    // A leading status character is stripped only while what follows is still a channel name. With
    // "@+" advertised, "+@#room" becomes "@#room" and then "#room".
    QString room = target;
    // "@#room" (STATUSMSG) reaches only part of the room but is still a room message.
    while (!room.isEmpty() && model.isupport().statusMsg.contains(room.at(0)) &&
           model.isChannel(room.mid(1)))
        room.remove(0, 1);
    if (model.isChannel(room)) {
        const RoomPtr r = model.trackedRoom(room);
        // Room lines for a room that is untracked or not Inside (still joining, or already left)
        // are dropped.
        if (!r || r->phase != CIrcRoom::Phase::Inside)
            return;
        // The strings are converted into the lambda, and post skips the event if the control is
        // gone by the time the queue runs.
        post([o = CRoomObject(r), s = sender.toStdString(), type, t = text.toStdString(),
              when = LineTime(m)](CMsChatPr& c) {
            emit c.RoomMessageReceived(o, s, type, CVariant::String(t), when, {});
        });
        return;
    }
    // A private message meant for a room's context shows there as a whisper.
    const QString context = m.tags.value(QString::fromLatin1(IrcLines::channelContextTag));
    // The line shows in the room only when that room is Inside and the sender is one of its
    // members by folded nickname; otherwise it falls through to an ordinary private message.
    if (!context.isEmpty()) {
        const RoomPtr r = model.trackedRoom(context);
        if (r && r->phase == CIrcRoom::Phase::Inside && r->members.contains(model.fold(sender))) {
            post([o = CRoomObject(r), s = sender.toStdString(), t = text.toStdString(),
                  type = type | MessageType::Whisper, when = LineTime(m)](CMsChatPr& c) {
                emit c.RoomMessageReceived(o, s, type, CVariant::String(t), when, {});
            });
            return;
        }
    }
    post([s = sender.toStdString(), type, t = text.toStdString(), when = LineTime(m)](
             CMsChatPr& c) { emit c.PrivateMessageReceived(s, type, CVariant::String(t), when); });
}

// Lines that do not parse or have fewer than two parameters are not recorded. WHISPER lines are
// not recorded either, because onWhisper never asks isOwnEcho, so such an entry would never be
// consumed.
void CIrcSession::Impl::expectEcho(const QByteArray& line) {
    const auto parsed = ParseIrcLine(line);
    if (!parsed || parsed->params.size() < 2 || parsed->command == QLatin1String("WHISPER"))
        return;
    // The key is the folded first parameter (the target) and the last parameter (the text), which
    // is the pair isOwnEcho builds from the echo.
    awaitingEcho.emplace_back(model.fold(parsed->param(0)), parsed->params.last());
    // Once more than 256 entries are held, the oldest are dropped, so echoes that never arrive
    // cannot grow the deque without bound.
    while (awaitingEcho.size() > kMaxAwaitingEcho)
        awaitingEcho.pop_front();
}

bool CIrcSession::Impl::isOwnEcho(const IrcMessage& m) {
    if (!lifecycle.capEnabled(QStringLiteral("echo-message")) || !model.isMe(m.nick()))
        return false;
    const QPair<QString, QString> line(model.fold(m.param(0)), m.params.value(1));
    // Only the first equal pair is removed, so two identical lines sent need two echoes before
    // both are consumed.
    for (auto it = awaitingEcho.begin(); it != awaitingEcho.end(); ++it) {
        if (*it == line) {
            awaitingEcho.erase(it);
            return true;
        }
    }
    return false; // said by another client of ours: shown like any line
}

void CIrcSession::Impl::onMessage(const IrcMessage& m) {
    // A line cut short or our own echo goes no further, not even to CTCP handling.
    if (m.params.size() < 2 || isOwnEcho(m))
        return;
    const bool notice = m.command == QLatin1String("NOTICE");
    const QString target = m.param(0);
    const QString text = m.param(1);
    const QString sender = m.nick();
    if (model.isChannel(sender)) {
        // A room speaking (IRCX ONJOIN/ONPART): an inform line per "\n".
        const RoomPtr room =
            model.trackedRoom(sender) ? model.trackedRoom(sender) : model.trackedRoom(target);
        if (!room || room->phase != CIrcRoom::Phase::Inside)
            return;
        // The split is on the two characters backslash and n, not on a line break, and empty
        // pieces are skipped. For example, Hi\n\nBye gives the inform lines "Hi" and "Bye".
        for (const QString& line : text.split(QStringLiteral("\\n"), Qt::SkipEmptyParts)) {
            post([o = CRoomObject(room), s = sender.toStdString(),
                  t = line.toStdString()](CMsChatPr& c) {
                emit c.RoomMessageReceived(o, s, MessageType::Inform, CVariant::String(t), {}, {});
            });
        }
        return;
    }
    // A server's line to a channel shows as an inform in that room. Any other server line goes to
    // the server text, as a notice or a message.
    if (isServerSource(m)) {
        if (model.isChannel(target)) {
            deliverMessage(target, sender, MessageType::Inform, text, m);
            return;
        }
        serverText(notice ? ServerTextKind::Notice : ServerTextKind::Message, text);
        return;
    }
    // Ignored senders are dropped before CTCP classification, so their queries get no answer
    // either.
    if (model.isIgnored(sender))
        return;
    const auto incoming = IrcMessageTypes::Classify(notice, text);
    // A CTCP query is answered and never shown.
    if (incoming.kind == IrcMessageTypes::Incoming::Kind::CtcpQuery) {
        answerCtcp(sender, incoming.ctcpVerb, incoming.ctcpArgument);
        return;
    }
    if (incoming.kind == IrcMessageTypes::Incoming::Kind::Ignore)
        return;
    deliverMessage(target, sender, incoming.type, incoming.text, m);
}

void CIrcSession::Impl::onWhisper(const IrcMessage& m) {
    // ":src WHISPER #room nick[,nick] :text"
    const RoomPtr room = model.trackedRoom(m.param(0));
    // Nothing is shown unless the room is tracked and Inside. The nickname list in the second
    // parameter is not checked.
    if (!room || room->phase != CIrcRoom::Phase::Inside || model.isIgnored(m.nick()))
        return;
    const auto incoming = IrcMessageTypes::Classify(false, m.param(2));
    // Only a plain message kind is shown; CTCP or ignored kinds inside a whisper are dropped.
    if (incoming.kind != IrcMessageTypes::Incoming::Kind::Message)
        return;
    post([o = CRoomObject(room), s = m.nick().toStdString(),
          type = incoming.type | MessageType::Whisper,
          t = incoming.text.toStdString()](CMsChatPr& c) {
        emit c.RoomMessageReceived(o, s, type, CVariant::String(t), {}, {});
    });
}

void CIrcSession::Impl::onData(const IrcMessage& m) {
    // "DATA <target> <tag> :payload", or "DATA #room <me> <tag> :payload".
    const bool roomForm = m.params.size() >= 4;
    const QString target = m.param(0);
    const QString tag = roomForm ? m.param(2) : m.param(1);
    const QString payload = roomForm ? m.param(3) : m.param(2);
    // Only data of our own tag means anything to us.
    if (!tag.startsWith(QLatin1String("PARLEVOX."), Qt::CaseInsensitive) ||
        model.isIgnored(m.nick()))
        return;
    deliverMessage(target, m.nick(), MessageType::Data, payload, m);
}

void CIrcSession::Impl::onTagmsg(const IrcMessage& m) {
    const QString key = QString::fromLatin1(IrcLines::vendorDataTag);
    // Our own data sent back by echo-message was never meant for us.
    const bool ownEcho =
        lifecycle.capEnabled(QStringLiteral("echo-message")) && model.isMe(m.nick());
    // With echo-message on, every TAGMSG from ourselves is dropped without any lookup in
    // awaitingEcho.
    if (!m.tags.contains(key) || model.isIgnored(m.nick()) || ownEcho)
        return;
    deliverMessage(m.param(0), m.nick(), MessageType::Data, m.tags.value(key), m);
}

void CIrcSession::Impl::onInvite(const IrcMessage& m) {
    if (!model.isMe(m.param(0)) || model.isIgnored(m.nick()))
        return; // invite-notify tells about other people's invitations too
    // The inviter bag carries only the nickname; the room name travels beside it as a plain
    // string.
    CItemBag inviter = CItemBag::Make("User");
    inviter.SetItem("Nickname", CVariant::String(m.nick().toStdString()));
    post([room = m.param(1).toStdString(), inviter](CMsChatPr& c) {
        emit c.InvitationReceived(room, inviter);
    });
}

void CIrcSession::Impl::answerCtcp(const QString& nick, const QString& verb,
                                   const QString& argument) {
    // Bounded answers, so the client cannot be used to amplify a flood.
    const QString folded = model.fold(nick);
    const qint64 now = lifecycle.nowMs();
    // With the last answer at 1000 ms, a query at 2500 ms is dropped (1500 < 2000), while one at
    // 3000 ms is answered.
    if (auto it = ctcpAnswered.constFind(folded);
        it != ctcpAnswered.constEnd() && now - it.value() < ctcpAnswerSpacingMs)
        return;
    if (lifecycle.queuedLineCount() > ctcpMaxWaiting)
        return;
    QString answer;
    // Only four verbs get an answer, and PING sends its own argument back. Any other verb returns
    // without a reply and leaves ctcpAnswered untouched.
    if (verb == QLatin1String("VERSION"))
        answer = QStringLiteral("Parlevox 3.0");
    else if (verb == QLatin1String("PING"))
        answer = argument;
    else if (verb == QLatin1String("TIME"))
        answer = QDateTime::currentDateTime().toString(Qt::RFC2822Date);
    else if (verb == QLatin1String("CLIENTINFO"))
        answer = QStringLiteral("ACTION CLIENTINFO PING SOUND TIME VERSION");
    else
        return;
    const QByteArray line = IrcLines::ctcpReplyLine(nick, verb, answer);
    // An answer too long for one line (a sender's endless name or PING argument) is not sent.
    if (line.isEmpty() || line.size() > kMaxLineBytes)
        return;
    // The time is stored only for an answer that is actually sent, so dropped queries do not
    // stretch the spacing.
    ctcpAnswered.insert(folded, now);
    if (lifecycle.capEnabled(QStringLiteral("echo-message")))
        expectEcho(line);
    // The answer goes on the background lane, not the default one that user messages use.
    lifecycle.send(line, OutgoingQueue::Lane::Background);
}

// Compose splits the text into wire lines. Each line gets the tags and is recorded for its echo
// before it is sent, so an echo cannot arrive ahead of its record. The result is whether any line
// was made; the send results are not checked.
bool CIrcSession::Impl::sendMessageLines(std::int32_t type, const QString& target,
                                         const QString& text, const QMap<QString, QString>& tags) {
    IrcMessageTypes::Context context;
    context.nick = model.me();
    context.user = user;
    context.host = host;
    // The per-line limit comes from the registration only on an IRCX server that has one; in every
    // other case it is 512.
    context.lineLimit = model.ircx() && lifecycle.registration()
                            ? lifecycle.registration()->maxMessageBytes()
                            : 512;
    context.messageTags = lifecycle.capEnabled(QStringLiteral("message-tags"));
    context.ircx = model.ircx();
    const QList<QByteArray> lines = IrcMessageTypes::Compose(type, target, text, context);
    const bool echoed = lifecycle.capEnabled(QStringLiteral("echo-message"));
    for (const QByteArray& line : lines) {
        const QByteArray tagged = tags.isEmpty() ? line : IrcLines::withTags(tags, line);
        // The tagged line is what gets recorded; tags are not among the parameters, so the target
        // and text pair stays the same.
        if (echoed)
            expectEcho(tagged);
        lifecycle.send(tagged);
    }
    return !lines.isEmpty();
}
