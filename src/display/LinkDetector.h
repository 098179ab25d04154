#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The web and IRC addresses in a conversation line: http, https, irc and ircs URLs with a host,
// found as text and never fetched. Punctuation that closes a sentence after an address is not
// part of it; a closing parenthesis is when the address opened one.
class CLinkDetector {
public:
    struct Link {
        qsizetype start = 0;
        qsizetype length = 0;
        QString url;

        bool operator==(const Link&) const = default;
    };

    static QList<Link> Find(QStringView text);
    // Whether a line can hold an address at all (the cheap test before Find).
    static bool MayHoldLink(QStringView text);
};
