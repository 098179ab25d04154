#pragma once

#include "settings/SoundEvents.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QAudioFormat;
class QAudioOutput;
class QAudioSink;
class QBuffer;
class QMediaPlayer;

// Plays the client's sound events through the desktop's audio output: the sound the user
// assigned to an event in the store, or a short tone for an event without one. Every play reads
// the store again, so a new assignment counts at once.
class CChatSounds : public QObject, public CSoundEvents {
    Q_OBJECT

public:
    static constexpr int kToneHz = 400;
    static constexpr int kToneMs = 200;

    // Declares the events in the store unless they are declared already.
    explicit CChatSounds(const CRegistryStore& store, QObject* parent = nullptr);
    ~CChatSounds() override;

    void PlaySays() { PlayEvent(Says); }
    void PlayWhispers() { PlayEvent(Whispers); }
    void PlayAction() { PlayEvent(Action); }
    void PlayNotice() { PlayEvent(Notice); }
    // Plays the event and answers what it did.
    Play PlayEvent(Event event);

    // Replaces the audio output (tests record what would be heard).
    using Player = std::function<void(const Play&)>;
    void SetPlayer(Player player) { this->player = std::move(player); }

private:
    void Perform(const Play& play);
    void PlaySoundFile(const std::string& name);
    void PlayTone();

    Player player;
    std::unique_ptr<QMediaPlayer> mediaPlayer;
    QAudioOutput* audioOutput = nullptr;
    std::unique_ptr<QAudioSink> toneSink;
    std::unique_ptr<QBuffer> toneBuffer;
};

// Samples of a sine tone in a sink's format (8-, 16-, 32-bit integer or float, any channels),
// in the machine's byte order.
QByteArray MakeToneSamples(const QAudioFormat& format, int hz, int ms);
