#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// One IRC line as a value: IRCv3 tags (unescaped), the source, the verb upper-cased and the
// parameters. Trailing is an ordinary parameter: nothing records whether it had a ':'.
struct IrcMessage {
    QMap<QString, QString> tags;
    QString prefix;
    QString command;
    QStringList params;

    // Source parts of "nick!user@host"; a server source ("irc.test.local") is all nick.
    QString nick() const;
    QString user() const;
    QString host() const;

    // A three-digit verb such as "001" or "433".
    bool isNumeric() const;
    // The numeric value, or -1 when the verb is not numeric.
    int numeric() const;
    // Parameter i, or an empty string when the line has fewer.
    QString param(qsizetype i) const { return i < params.size() ? params.at(i) : QString(); }

    friend bool operator==(const IrcMessage&, const IrcMessage&) = default;
};
