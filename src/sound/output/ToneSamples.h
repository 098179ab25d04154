#pragma once

#include <QByteArray>

class QAudioFormat;

// Samples of a sine tone in a sink's format (8-, 16-, 32-bit integer or float, any channels),
// in the machine's byte order.
QByteArray MakeToneSamples(const QAudioFormat& format, int hz, int ms);
