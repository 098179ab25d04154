#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// How much message text fits one line once the server relays it as
// ":nick!user@host COMMAND target :text\r\n" within lineLimit bytes (512 unless IRCX 800 says
// otherwise). Unknown parts (empty) are assumed at their usual maximum: nick 30, user 10 + 1 for
// '~', host 63. frameBytes is what wraps the text: 9 for "\x01ACTION \x01", len(verb) + 3 for
// another CTCP, 0 for plain text. Never less than 1.
int MaxMessageTextBytes(QStringView command, QStringView target, QStringView nick = {},
                        QStringView user = {}, QStringView host = {}, int frameBytes = 0,
                        int lineLimit = 512);

// The budget to split message text with: the relayed budget above while it leaves room for a
// useful piece; past that (a server-given nickname of hundreds of bytes) the relay is cut by the
// server whatever is sent, so the pieces fill the line this client sends instead. 0 when not even
// that line leaves room for a useful piece: the text is refused rather than sent in crumbs.
int SendableTextBytes(QStringView command, QStringView target, QStringView nick = {},
                      QStringView user = {}, QStringView host = {}, int frameBytes = 0,
                      int lineLimit = 512);

// The smallest piece worth a line of its own.
inline constexpr int kMinTextPieceBytes = 64;

// What the user hears when SendableTextBytes refuses a text that holds more than line breaks.
inline constexpr char kNoRoomForText[] =
    "Your nickname and the target name leave no room for text in a line; nothing was sent.";
bool HasSendableText(QStringView text);

// Splits message text for sending: CR LF, CR and LF each end a line; empty lines are dropped;
// every remaining line is cut into pieces of at most maxBytes UTF-8 bytes, never inside a
// character (nor between a base character and its combining marks when avoidable), preferring
// to cut after the last space that leaves a non-empty piece. Order is kept. NUL is removed.
QStringList SplitMessageText(QStringView text, int maxBytes);
