#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CRegistryStore;
class QAudioFormat;
class QAudioOutput;
class QAudioSink;
class QBuffer;
class QMediaPlayer;

// The four sound events of the client. They are declared in the store under the current user's
// AppEvents keys, where the user assigns each one a sound; an event without a sound sounds a
// short tone. Every play reads the store again, so a new assignment counts at once.
class CChatSounds : public QObject {
    Q_OBJECT

public:
    enum Event { Says, Whispers, Action, Notice };

    // What one play does: nothing (the event is not declared), a named sound, or the tone.
    struct Play {
        enum Kind { Nothing, Sound, Tone };
        Kind kind = Nothing;
        std::string name;
        bool operator==(const Play&) const = default;
    };

    static constexpr int kToneHz = 400;
    static constexpr int kToneMs = 200;

    // Declares the events in the store unless they are declared already.
    explicit CChatSounds(const CRegistryStore& store, QObject* parent = nullptr);
    ~CChatSounds() override;

    void DeclareSoundEvents();

    void PlaySays() { PlayEvent(Says); }
    void PlayWhispers() { PlayEvent(Whispers); }
    void PlayAction() { PlayEvent(Action); }
    void PlayNotice() { PlayEvent(Notice); }
    // Plays the event and answers what it did.
    Play PlayEvent(Event event);

    // What the store asks for the event now.
    Play Lookup(Event event) const;

    // Replaces the audio output (tests record what would be heard).
    using Player = std::function<void(const Play&)>;
    void SetPlayer(Player player) { this->player = std::move(player); }

    // The key of an event's assigned sound (its default value).
    static std::string CurrentKey(Event event);
    // The name under which an event is declared: "ParlevoxSays", ...
    static std::string_view EventName(Event event);

private:
    void Perform(const Play& play);
    void PlaySoundFile(const std::string& name);
    void PlayTone();

    const CRegistryStore& store;
    Player player;
    std::unique_ptr<QMediaPlayer> mediaPlayer;
    QAudioOutput* audioOutput = nullptr;
    std::unique_ptr<QAudioSink> toneSink;
    std::unique_ptr<QBuffer> toneBuffer;
};

// Samples of a sine tone in a sink's format (8-, 16-, 32-bit integer or float, any channels),
// in the machine's byte order.
QByteArray MakeToneSamples(const QAudioFormat& format, int hz, int ms);
