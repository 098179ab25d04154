#include "sound/ChatSounds.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// A sound name is a file, or a name of the desktop's sound theme.
QString FindSound(const std::string& name) {
    const QString given = QString::fromStdString(name);
    if (QFileInfo(given).isFile())
        return QFileInfo(given).absoluteFilePath();
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        for (const char* ext : {".oga", ".ogg", ".wav"}) {
            const QString path =
                dir + QStringLiteral("/sounds/freedesktop/stereo/") + given + QLatin1String(ext);
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return {};
}

} // namespace

CChatSounds::CChatSounds(const CRegistryStore& store, QObject* parent)
    : QObject(parent), CSoundEvents(store) {
    DeclareSoundEvents();
}

CChatSounds::~CChatSounds() {
    if (toneSink)
        toneSink->stop();
}

CChatSounds::Play CChatSounds::PlayEvent(Event event) {
    const Play play = Lookup(event);
    if (player)
        player(play);
    else
        Perform(play);
    return play;
}

void CChatSounds::Perform(const Play& play) {
    switch (play.kind) {
    case Play::Nothing:
        break;
    case Play::Sound:
        PlaySoundFile(play.name);
        break;
    case Play::Tone:
        PlayTone();
        break;
    }
}

void CChatSounds::PlaySoundFile(const std::string& name) {
    // A sound that cannot be found is not replaced by the tone.
    const QString path = FindSound(name);
    if (path.isEmpty() || QMediaDevices::defaultAudioOutput().isNull())
        return;
    if (!mediaPlayer) {
        mediaPlayer = std::make_unique<QMediaPlayer>();
        audioOutput = new QAudioOutput(mediaPlayer.get());
        mediaPlayer->setAudioOutput(audioOutput);
    }
    mediaPlayer->stop();
    mediaPlayer->setSource(QUrl::fromLocalFile(path));
    mediaPlayer->play();
}

void CChatSounds::PlayTone() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return; // no audio device: silent
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    if (toneSink)
        toneSink->stop();
    toneBuffer = std::make_unique<QBuffer>();
    toneBuffer->setData(MakeToneSamples(format, kToneHz, kToneMs));
    toneBuffer->open(QIODevice::ReadOnly);
    // The tone plays in the background; the caller does not wait for its end.
    toneSink = std::make_unique<QAudioSink>(device, format);
    toneSink->start(toneBuffer.get());
}

QByteArray MakeToneSamples(const QAudioFormat& format, int hz, int ms) {
    const int rate = format.sampleRate() > 0 ? format.sampleRate() : 44100;
    const int channels = format.channelCount() > 0 ? format.channelCount() : 1;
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
            out += bytes;
        }
    }
    return data;
}
