/*
 * Builds a half-amplitude sine tone frame by frame, writing the same sample to every channel in
 * the format's sample type.
 */
#include "sound/output/ToneSamples.h"

#include <QAudioFormat>

#include <cmath>
#include <cstring>
#include <numbers>

QByteArray MakeToneSamples(const QAudioFormat& format, int hz, int ms) {
    // A format with no rate or channel count falls back to 44.1 kHz mono.
    const int rate = format.sampleRate() > 0 ? format.sampleRate() : 44100;
    const int channels = format.channelCount() > 0 ? format.channelCount() : 1;
    // The product is taken in 64 bits so that rate times ms cannot overflow: 44100 Hz for 250 ms
    // gives 11025 frames.
    const int frames = int(qint64(rate) * ms / 1000);
    const int bytes = format.bytesPerSample();
    if (bytes <= 0)
        return {};
    QByteArray data(qsizetype(frames) * channels * bytes, '\0');
    char* out = data.data();
    for (int i = 0; i < frames; ++i) {
        const double value = 0.5 * std::sin(2.0 * std::numbers::pi * hz * double(i) / double(rate));
        for (int c = 0; c < channels; ++c) {
            switch (format.sampleFormat()) {
            case QAudioFormat::UInt8:
                *reinterpret_cast<quint8*>(out) = quint8(128 + value * 127);
                break;
            case QAudioFormat::Int16: {
                const qint16 sample = qint16(value * 32767);
                std::memcpy(out, &sample, sizeof sample);
                break;
            }
            case QAudioFormat::Int32: {
                const qint32 sample = qint32(value * 2147483647.0);
                std::memcpy(out, &sample, sizeof sample);
                break;
            }
            case QAudioFormat::Float: {
                const float f = float(value);
                std::memcpy(out, &f, sizeof f);
                break;
            }
            default:
                break;
            }
            // Moves on by the format's sample size even when the default case wrote nothing, which
            // leaves zeros there.
            out += bytes;
        }
    }
    return data;
}
