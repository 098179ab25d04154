/*
 * Converts between the server's mode notation and the client's room and member mode bits.
 * ParseChanges reads a MODE word list, using the ISUPPORT mode kinds to know which letters take an
 * argument; MemberBits and SplitNamesEntry read NAMES entries; RoomModeDiff turns two room bit
 * sets into a mode string; MemberModeChanges picks the letters that move a member to a requested
 * state, and MemberModeLines packs them into MODE parameter lists.
 */
#include "control/irc/IrcModes.h"

#include "chattypes/ChatModes.h"

#include <algorithm>
#include <optional>

namespace IrcModes {

// The first word holds letters and signs, and later words are consumed in order by each letter
// that needs one. With 'o' a prefix mode and 'l' set-argument, {"+ol-l","ann","5"} gives +o ann,
// +l 5, -l. Letters before any sign count as adding.
QList<IrcModeChange> ParseChanges(const QStringList& words, const IrcIsupport& isupport) {
    QList<IrcModeChange> changes;
    if (words.isEmpty())
        return changes;
    const QString& modes = words.first();
    qsizetype next = 1;
    bool adding = true;
    for (QChar letter : modes) {
        if (letter == QLatin1Char('+') || letter == QLatin1Char('-')) {
            adding = letter == QLatin1Char('+');
            continue;
        }
        const auto kind = isupport.modeKind(letter);
        const bool takesArgument = kind == IrcIsupport::ModeKind::Prefix ||
                                   kind == IrcIsupport::ModeKind::List ||
                                   kind == IrcIsupport::ModeKind::AlwaysArg ||
                                   (kind == IrcIsupport::ModeKind::SetArg && adding);
        IrcModeChange change{adding, letter, {}};
        if (takesArgument) {
            // Arguments ran out: this letter and every later one are dropped rather than kept
            // without their argument.
            if (next >= words.size())
                break;
            change.argument = words.at(next++);
        }
        changes.append(change);
    }
    return changes;
}

// Each result holds exactly one of Host and Participant and one of Voice and NoVoice: "@+" gives
// Host|Voice, "" gives Participant|NoVoice, "~" gives Owner|Host|NoVoice.
std::int32_t MemberBits(QStringView symbols, bool sysop, bool away, bool ignored) {
    const bool owner = symbols.contains(u'~') || symbols.contains(u'.');
    const bool host = owner || symbols.contains(u'&') || symbols.contains(u'@');
    // Half-ops may talk in moderated rooms but are not full hosts.
    const bool voice = symbols.contains(u'+') || symbols.contains(u'%');
    std::int32_t bits = 0;
    if (owner)
        bits |= MemberMode::Owner;
    bits |= host ? MemberMode::Host : MemberMode::Participant;
    bits |= voice ? MemberMode::Voice : MemberMode::NoVoice;
    if (sysop)
        bits |= MemberMode::Sysop;
    if (away)
        bits |= MemberMode::Away;
    if (ignored)
        bits |= MemberMode::Ignored;
    return bits;
}

std::int32_t RoomBit(QChar letter, bool ircx, const IrcIsupport& isupport) {
    switch (letter.unicode()) {
    case 'p':
        return RoomMode::Private;
    case 'h':
        // 'h' is Hidden only on IRCX and only where the server does not use it as a member prefix
        // mode; otherwise it maps to no bit and RoomModeDiff skips it.
        return ircx && !isupport.prefixModes.contains(letter) ? RoomMode::Hidden : 0;
    case 's':
        return RoomMode::Secret;
    case 'm':
        return RoomMode::Moderated;
    case 't':
        return RoomMode::TopicByHostOnly;
    case 'i':
        return RoomMode::InviteOnly;
    default:
        return 0;
    }
}

QString RoomModeDiff(std::int32_t oldBits, std::int32_t newBits, bool ircx,
                     const IrcIsupport& isupport) {
    QString plus;
    QString minus;
    // Letters go in this fixed order, removals before additions: from Private|Moderated to
    // Moderated|Secret the result is "-p+s"; no change gives an empty string.
    for (QChar letter : QStringLiteral("pshmti")) {
        const std::int32_t bit = RoomBit(letter, ircx, isupport);
        if (bit == 0 || ((oldBits ^ newBits) & bit) == 0)
            continue;
        // Only letters this server knows as plain room modes.
        if (!ircx && isupport.modeKind(letter) != IrcIsupport::ModeKind::NoArg)
            continue;
        if (!ircx && !isupport.chanModesD.contains(letter))
            continue;
        (newBits & bit ? plus : minus).append(letter);
    }
    QString result;
    if (!minus.isEmpty())
        result += QLatin1Char('-') + minus;
    if (!plus.isEmpty())
        result += QLatin1Char('+') + plus;
    return result;
}

// Leading prefix symbols, and '.' on IRCX, are collected first; the rest splits at the first '!',
// so "@+ann!a@h" gives symbols "@+", nickname "ann" and identity "a@h".
NamesEntry SplitNamesEntry(QStringView entry, const IrcIsupport& isupport, bool ircx) {
    NamesEntry result;
    qsizetype i = 0;
    while (i < entry.size() && (isupport.prefixChars.contains(entry.at(i)) ||
                                (ircx && entry.at(i) == QLatin1Char('.')))) {
        result.symbols.append(entry.at(i));
        ++i;
    }
    const QStringView rest = entry.mid(i);
    const qsizetype bang = rest.indexOf(u'!');
    if (bang < 0) {
        result.nickname = rest.toString();
    } else {
        result.nickname = rest.left(bang).toString();
        result.identity = rest.mid(bang + 1).toString();
    }
    return result;
}

} // namespace IrcModes

QList<IrcModeChange> IrcModes::MemberModeChanges(QStringView symbols, std::int32_t requested,
                                                 const IrcIsupport& isupport) {
    QList<IrcModeChange> changes;
    auto holds = [&](QChar letter) { return symbols.contains(isupport.prefixForMode(letter)); };
    auto offered = [&](QChar letter) { return isupport.prefixModes.contains(letter); };
    const QChar owner = QLatin1Char('q');
    if ((requested & MemberMode::Owner) && offered(owner) && !holds(owner))
        changes.append({true, owner, {}});
    if ((requested & MemberMode::Host) && !holds(QLatin1Char('o')))
        changes.append({true, QLatin1Char('o'), {}});
    // Participant takes away each held privilege among q, a, o and h that the server offers, in
    // that order, and leaves voice alone.
    if (requested & MemberMode::Participant) {
        for (QChar letter :
             {QLatin1Char('q'), QLatin1Char('a'), QLatin1Char('o'), QLatin1Char('h')}) {
            if (offered(letter) && holds(letter))
                changes.append({false, letter, {}});
        }
    }
    if ((requested & MemberMode::Voice) && !holds(QLatin1Char('v')))
        changes.append({true, QLatin1Char('v'), {}});
    if ((requested & MemberMode::NoVoice) && holds(QLatin1Char('v')))
        changes.append({false, QLatin1Char('v'), {}});
    return changes;
}

QList<QStringList> IrcModes::MemberModeLines(const QList<IrcModeChange>& changes,
                                             const QString& nickname, int perLine) {
    QList<QStringList> lines;
    // A perLine below one is treated as one so the loop always advances. A sign is written only
    // where it differs from the previous change on the same line: (+q,+o,+v) with perLine 2 gives
    // {"+qo", nick, nick} and {"+v", nick}.
    const qsizetype step = std::max(1, perLine);
    for (qsizetype start = 0; start < changes.size(); start += step) {
        QString modes;
        QStringList args;
        std::optional<bool> sign;
        for (qsizetype i = start; i < std::min(changes.size(), start + step); ++i) {
            if (sign != changes.at(i).adding) {
                sign = changes.at(i).adding;
                modes += *sign ? QLatin1Char('+') : QLatin1Char('-');
            }
            modes += changes.at(i).letter;
            args << nickname;
        }
        lines.append(QStringList{modes} + args);
    }
    return lines;
}
