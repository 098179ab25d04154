#pragma once

#include "control/irc/IrcMessage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Grammar accepted (IRCv3 message-tags over RFC 1459/2812, lenient where servers are):
//
//   line     = [ "@" tags SPACE ] [ ":" prefix SPACE ] command *( SPACE param ) [ CR ] [ LF ]
//   tags     = tag *( ";" tag )            ; empty tags are skipped
//   tag      = key [ "=" escaped-value ]   ; "\:" ";"  "\s" SP  "\\" "\"  "\r" CR  "\n" LF,
//                                          ; "\x" -> "x", a lone trailing "\" is dropped
//   SPACE    = 1*" "                       ; repeated spaces separate like one
//   command  = 1*( any byte but SP ), not starting with ":" or "@"   ; upper-cased (ASCII)
//   param    = middle / ( ":" trailing )   ; trailing takes the rest, spaces included
//   middle   = 1*( any byte but SP ), not starting with ":"
//
// A line ending is stripped (CR LF, LF, CR, or any mix at the end). Leading spaces before the
// command are skipped. Bytes are decoded piece by piece: as UTF-8 when valid, otherwise as
// Windows-1252, so no text is ever dropped. A line without a command gives nullopt.
std::optional<IrcMessage> ParseIrcLine(QByteArrayView line);

// The wire form of a message, without CR LF: "@tags :prefix COMMAND p1 p2 :last". The last
// parameter gets a ':' only when it must (empty, holds a space, or starts with ':'). Tag values
// are escaped. Meant for tests and peers; outgoing client lines come from the builders.
QByteArray SerializeIrcMessage(const IrcMessage& message);

// Decodes received text: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252.
QString DecodeIrcText(QByteArrayView bytes);

// Tag value escaping of the IRCv3 message-tags specification.
QString UnescapeTagValue(QStringView value);
QString EscapeTagValue(QStringView value);
