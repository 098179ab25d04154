#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// How message types travel inside PRIVMSG and NOTICE texts, both ways.
namespace IrcMessageTypes {

// What a received PRIVMSG/NOTICE text means.
struct Incoming {
    enum class Kind { Message, CtcpQuery, Ignore };
    Kind kind = Kind::Message;
    std::int32_t type = 0;
    QString text;
    QString ctcpVerb; // for a CTCP query
    QString ctcpArgument;
};

// Classifies by the CTCP frame (ACTION, thought marker, SOUND, AWAY, DATA, THOUGHT) and adds
// notice 0x01 for a NOTICE that is not an away notice or data.
Incoming Classify(bool notice, const QString& text);

// What goes out for one message.
struct Context {
    QString nick;
    QString user;
    QString host;
    int lineLimit = 512;
    bool messageTags = false; // the server acknowledged message-tags
    bool ircx = false;
};

// The lines for a message of `type` to one target (a room, or nicknames joined by commas):
// line breaks make several messages, long texts are split to fit the relayed line. The carrier
// is NOTICE for notice and away notice, else PRIVMSG; at most one wrapper, by precedence data >
// sound > action > thought > away notice. Empty when the text produces nothing (or the target
// is not a valid parameter, or the nickname and target leave no room for a useful piece).
QList<QByteArray> Compose(std::int32_t type, const QString& target, const QString& text,
                          const Context& context);

// The data tag this client sends and accepts in IRCX DATA messages.
inline constexpr char ircxDataTag[] = "PARLEVOX.DATA";

} // namespace IrcMessageTypes
