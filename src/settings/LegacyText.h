#pragma once

#include <QByteArrayView>
#include <QString>

#include <string>
#include <string_view>

// Conversions of text from older stored forms into the UTF-8 used throughout the client.
bool IsUtf8(std::string_view bytes);
// Windows-1252 bytes as text, one character per byte; the five unassigned bytes map to the C1
// controls of Latin-1. The one decoder for the stored settings and for lines from servers.
QString TextFromWindows1252(QByteArrayView bytes);
// The same as UTF-8.
std::string Utf8FromWindows1252(std::string_view bytes);
// Keeps UTF-8 as it is; anything else is taken as Windows-1252.
std::string Utf8FromStoredBytes(std::string_view bytes);
// UTF-16LE code units to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16Le(QByteArrayView units);
