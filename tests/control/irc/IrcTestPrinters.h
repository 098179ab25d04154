/*
 * Google Test printers for IrcMessage and for an optional IrcMessage, so failed expectations show
 * tags, prefix, command and params. An empty optional prints as nullopt.
 */
#pragma once

#include "support/QtPrinters.h"

#include "control/irc/IrcMessage.h"

#include <optional>
#include <ostream>

inline void PrintTo(const IrcMessage& m, std::ostream* os) {
    *os << "{tags:{";
    for (auto it = m.tags.cbegin(); it != m.tags.cend(); ++it)
        *os << it.key().toStdString() << "=\"" << it.value().toStdString() << "\";";
    *os << "} prefix:\"" << m.prefix.toStdString() << "\" command:\"" << m.command.toStdString()
        << "\" params:";
    PrintTo(m.params, os);
    *os << '}';
}

inline void PrintTo(const std::optional<IrcMessage>& m, std::ostream* os) {
    if (!m)
        *os << "nullopt";
    else
        PrintTo(*m, os);
}
