/*
 * Plays files through one media player made on first use, and tones through a new audio sink
 * reading a buffer of generated samples. Both calls return before the sound ends, and both do
 * nothing when there is no default output device.
 */
#include "sound/output/MediaOutput.h"

#include "sound/output/ToneSamples.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

CMediaOutput::CMediaOutput() = default;

// The sink reads from toneBuffer, which is destroyed before it, so the sink is stopped first.
CMediaOutput::~CMediaOutput() {
    if (toneSink)
        toneSink->stop();
}

void CMediaOutput::PlayFile(const QString& path) {
    if (QMediaDevices::defaultAudioOutput().isNull())
        return;
    if (!mediaPlayer) {
        mediaPlayer = std::make_unique<QMediaPlayer>();
        // Parented to the player, so it is deleted with it; the raw pointer owns nothing.
        audioOutput = new QAudioOutput(mediaPlayer.get());
        mediaPlayer->setAudioOutput(audioOutput);
    }
    mediaPlayer->stop();
    mediaPlayer->setSource(QUrl::fromLocalFile(path));
    mediaPlayer->play();
}

void CMediaOutput::PlayTone(int hz, int ms) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return; // no audio device: silent
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    // The old sink still reads the old buffer, so it stops before that buffer is replaced below.
    if (toneSink)
        toneSink->stop();
    toneBuffer = std::make_unique<QBuffer>();
    toneBuffer->setData(MakeToneSamples(format, hz, ms));
    toneBuffer->open(QIODevice::ReadOnly);
    // The tone plays in the background; the caller does not wait for its end.
    toneSink = std::make_unique<QAudioSink>(device, format);
    toneSink->start(toneBuffer.get());
}
