/*
 * Splits a message source at its first '!' and the '@' after it into nick, user and host, and
 * reads a verb of three ASCII digits as a number.
 */
#include "IrcMessage.h"

namespace {

qsizetype bangIndex(const QString& prefix) {
    return prefix.indexOf(QLatin1Char('!'));
}

qsizetype atIndex(const QString& prefix) {
    return prefix.indexOf(QLatin1Char('@'));
}

} // namespace

QString IrcMessage::nick() const {
    qsizetype end = bangIndex(prefix);
    if (end < 0)
        end = atIndex(prefix);
    return end < 0 ? prefix : prefix.left(end);
}

QString IrcMessage::user() const {
    const qsizetype bang = bangIndex(prefix);
    if (bang < 0)
        return {};
    const qsizetype at = prefix.indexOf(QLatin1Char('@'), bang + 1);
    return at < 0 ? prefix.mid(bang + 1) : prefix.mid(bang + 1, at - bang - 1);
}

QString IrcMessage::host() const {
    const qsizetype bang = bangIndex(prefix);
    const qsizetype at = prefix.indexOf(QLatin1Char('@'), bang < 0 ? 0 : bang + 1);
    return at < 0 ? QString() : prefix.mid(at + 1);
}

// QChar::isDigit also accepts non-ASCII digits, so each character is further held below 128, which
// leaves only '0' to '9'.
bool IrcMessage::isNumeric() const {
    return command.size() == 3 && command.at(0).isDigit() && command.at(1).isDigit() &&
           command.at(2).isDigit() && command.at(0).unicode() < 128 &&
           command.at(1).unicode() < 128 && command.at(2).unicode() < 128;
}

int IrcMessage::numeric() const {
    if (!isNumeric())
        return -1;
    // Digits weigh by position: "433" gives 4*100 + 3*10 + 3 = 433.
    return (command.at(0).unicode() - '0') * 100 + (command.at(1).unicode() - '0') * 10 +
           (command.at(2).unicode() - '0');
}
