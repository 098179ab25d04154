#pragma once

#include "sound/SoundOutput.h"

#include <QByteArray>

#include <memory>

class QAudioOutput;
class QAudioSink;
class QBuffer;
class QMediaPlayer;

// The audio output through Qt Multimedia: files through a media player, the tone as samples
// written to an audio sink. Without an audio device both are silent.
class CMediaOutput : public CSoundOutput {
public:
    CMediaOutput();
    ~CMediaOutput() override;

    void PlayFile(const QString& path) override;
    void PlayTone(int hz, int ms) override;

private:
    std::unique_ptr<QMediaPlayer> mediaPlayer;
    QAudioOutput* audioOutput = nullptr;
    std::unique_ptr<QAudioSink> toneSink;
    std::unique_ptr<QBuffer> toneBuffer;
};
