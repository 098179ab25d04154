/*
 * Plays the stored sound events: construction declares them in the store, and each PlayEvent looks
 * up the current assignment and hands it to a test player if one is set, otherwise to the sound
 * output. The output is created on first need and a failure is remembered, so the warning appears
 * once.
 */
#include "sound/ChatSounds.h"

#include "sound/SoundModule.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

namespace {

// A sound name is a file, or a name of the desktop's sound theme.
QString FindSound(const std::string& name) {
    const QString given = QString::fromStdString(name);
    if (QFileInfo(given).isFile())
        return QFileInfo(given).absoluteFilePath();
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        // Theme sounds are tried for each data folder and then each extension in order, so "bell"
        // may resolve to .../sounds/freedesktop/stereo/bell.oga.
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

CChatSounds::~CChatSounds() = default;

CChatSounds::Play CChatSounds::PlayEvent(Event event) {
    const Play play = Lookup(event);
    // A set player takes the place of real output entirely; the Play is returned either way.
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
    if (path.isEmpty())
        return;
    if (CSoundOutput* out = Output())
        out->PlayFile(path);
}

void CChatSounds::PlayTone() {
    if (CSoundOutput* out = Output())
        out->PlayTone(kToneHz, kToneMs);
}

CSoundOutput* CChatSounds::Output() {
    if (!outputTried) {
        // Set before creating, so a failed load is not retried on later plays.
        outputTried = true;
        QString error;
        output = CSoundModule::CreateOutput(error);
        if (!output)
            qWarning().noquote() << "Sounds are off:" << error;
    }
    return output.get();
}
