#pragma once

#include <QString>
#include <QStringView>

// The server's nickname and room-name case rules (ISUPPORT CASEMAPPING).
enum class IrcCaseMapping {
    Ascii,         // A-Z only
    Rfc1459,       // A-Z and []\~ <-> {}|^ (the default when the server names none)
    Rfc1459Strict, // A-Z and []\ <-> {}|
};

// "ascii", "rfc1459", "rfc1459-strict" (also "strict-rfc1459"); anything else gives Rfc1459.
IrcCaseMapping IrcCaseMappingFromName(QStringView name);
// Lower-cases per the mapping; characters outside ASCII are kept as they are.
QString IrcCaseFold(QStringView text, IrcCaseMapping mapping = IrcCaseMapping::Rfc1459);
bool IrcCaseEquals(QStringView a, QStringView b, IrcCaseMapping mapping = IrcCaseMapping::Rfc1459);

// IRC mask matching: '*' any run, '?' one character, "\*" "\?" "\\" literal; compared by the
// case mapping.
bool MaskMatches(QStringView mask, QStringView text,
                 IrcCaseMapping mapping = IrcCaseMapping::Rfc1459);
