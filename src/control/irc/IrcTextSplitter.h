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

// Splits message text for sending: CR LF, CR and LF each end a line; empty lines are dropped;
// every remaining line is cut into pieces of at most maxBytes UTF-8 bytes, never inside a
// character (nor between a base character and its combining marks when avoidable), preferring
// to cut after the last space that leaves a non-empty piece. Order is kept. NUL is removed.
QStringList SplitMessageText(QStringView text, int maxBytes);
