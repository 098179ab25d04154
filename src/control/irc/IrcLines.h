#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Pure builders for every line the client sends. Each returns the UTF-8 line WITHOUT CR LF.
//
// Rules every builder keeps, so nothing reaches the wire by accident:
// - A middle parameter (nickname, room, key, mask, target) that is empty where one is needed or
//   holds a space, CR, LF or NUL, or starts with ':', makes the builder return an EMPTY
//   QByteArray. The caller reports the error instead of sending.
// - Free text (message, reason, topic, real name, away text) is the trailing parameter, always
//   sent with ':'; each line break becomes a space and NUL is removed. Inside a CTCP frame \x01
//   is removed as well. DATA payloads and PROP values use the IRCX quoting (\n, \r, \\).
// - Text longer than one line allows is NOT split here: split first with SplitMessageText, then
//   build one line per piece.
namespace IrcLines {

// Registration and connection
QByteArray passLine(const QString& password);
QByteArray nickLine(const QString& nickname);
QByteArray userLine(const QString& userName, const QString& realName); // USER u 0 * :real
QByteArray capLsLine();                                                // CAP LS 302
QByteArray capReqLine(const QStringList& capabilities);                // CAP REQ :a b
QByteArray capEndLine();                                               // CAP END
QByteArray authenticateLine(const QString& argument); // AUTHENTICATE PLAIN / + / * / data
// The AUTHENTICATE lines carrying base64(authzid NUL authcid NUL password), in 400-byte chunks,
// with a final "AUTHENTICATE +" when the last chunk is exactly 400 bytes.
QList<QByteArray> saslPlainLines(const QString& authzid, const QString& authcid,
                                 const QString& password);
QByteArray pingLine(const QString& token);   // PING :token
QByteArray pongLine(const QString& token);   // PONG token (':' only when needed)
QByteArray quitLine(const QString& message); // QUIT, or QUIT :message
QByteArray operLine(const QString& name, const QString& password);
QByteArray userhostLine(const QString& nickname);

// Rooms
QByteArray joinLine(const QString& room, const QString& key = {}); // JOIN #r [key]
QByteArray partLine(const QString& room, const QString& reason = {});
QByteArray namesLine(const QString& room);
QByteArray topicLine(const QString& room, const QString& topic); // TOPIC #r :topic ("" clears)
QByteArray topicQueryLine(const QString& room);                  // TOPIC #r
QByteArray kickLine(const QString& room, const QString& nickname, const QString& reason);
QByteArray inviteLine(const QString& nickname, const QString& room); // INVITE nick #r
// MODE target [modes [args...]]; "MODE #r" alone when modes is empty.
QByteArray modeLine(const QString& target, const QString& modes = {}, const QStringList& args = {});
QByteArray listLine(const QString& filter = {}); // LIST [mask-or-conditions]
QByteArray whoLine(const QString& mask);
QByteArray whoisLine(const QString& nickname);
QByteArray awayLine(const QString& text); // AWAY :text, or AWAY (back) when text is empty
QByteArray silenceLine(const QString& maskWithSign); // SILENCE +mask / -mask

// Messages. target is a room or a comma-separated list of nicknames.
QByteArray privmsgLine(const QString& target, const QString& text);
QByteArray noticeLine(const QString& target, const QString& text);
QByteArray actionLine(const QString& target, const QString& text);  // \x01ACTION text\x01
QByteArray thoughtLine(const QString& target, const QString& text); // ACTION thinks . o O ( t )
QByteArray soundLine(const QString& target, const QString& file, const QString& text = {});
QByteArray awayNoticeLine(const QString& target, const QString& text); // NOTICE :\x01AWAY t\x01
QByteArray dataNoticeLine(const QString& target, const QString& tag, const QString& payload);
QByteArray ctcpReplyLine(const QString& target, const QString& verb, const QString& text);
// TAGMSG target carrying +parlevox/data=<payload> (escaped), for peers that ACKed message-tags.
QByteArray tagmsgDataLine(const QString& target, const QString& payload);
// Prefixes "@key=value;..." (values escaped) to a built line; the line itself when tags are empty
// or the line is empty. Keys with a space, ';' or '=' make the result empty.
QByteArray withTags(const QMap<QString, QString>& tags, const QByteArray& line);

// The thought marker travels inside an ACTION.
inline constexpr char thoughtPrefix[] = "thinks . o O ( ";
inline constexpr char thoughtSuffix[] = " )";
// Client-only tags use this vendor prefix.
inline constexpr char vendorDataTag[] = "+parlevox/data";
inline constexpr char vendorThoughtTag[] = "+parlevox/thought";
inline constexpr char channelContextTag[] = "+channel-context";

// IRCX
QByteArray ircxLine();       // IRCX
QByteArray isircxLine();     // ISIRCX
QByteArray modeIsircxLine(); // MODE ISIRCX
QByteArray whisperLine(const QString& room, const QString& nicknames, const QString& text);
QByteArray dataLine(const QString& target, const QString& tag, const QString& payload); // DATA
QByteArray propQueryLine(const QString& target, const QStringList& properties); // PROP #r A,B
QByteArray propSetLine(const QString& target, const QString& property, const QString& value);
QByteArray listxLine(const QStringList& queries, int limit); // LISTX q1,q2 limit
// ACCESS target ADD level mask [minutes [:reason]]
QByteArray accessAddLine(const QString& target, const QString& level, const QString& mask,
                         int minutes = -1, const QString& reason = {});
QByteArray accessDeleteLine(const QString& target, const QString& level, const QString& mask);
QByteArray accessListLine(const QString& target);
QByteArray killLine(const QString& nickname, const QString& reason);
QByteArray createLine(const QString& room, const QString& modes = {}, const QStringList& args = {});

} // namespace IrcLines
