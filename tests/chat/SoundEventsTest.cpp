/*
 * Checks the chat's sound events against a temporary settings store. The first CChatSounds on a
 * fresh store declares the app's scheme and four events, each with an empty assignment that plays
 * the built-in tone, and later lookups read the stored assignment afresh. It also checks that the
 * audio output can be created, the size and frequency of the generated tone samples, and that
 * CMessageAlert plays and flashes the window title only while message beeps are on.
 */
#include "support/TempConfigHome.h"

#include "app/GabbexView.h"
#include "chat/ChatParts.h"
#include "chat/CommandTable.h"
#include "chat/MessageAlert.h"
#include "resources/ResourceIds.h"
#include "settings/ChatSettings.h"
#include "settings/Registry.h"
#include "sound/ChatSounds.h"
#include "sound/SoundModule.h"
#include "sound/output/ToneSamples.h"

#include <QAudioFormat>

#include <array>
#include <gtest/gtest.h>

namespace {

using Play = CChatSounds::Play;

class SoundEventsTest : public ::testing::Test {
protected:
    testsupport::TempConfigHome home;
    CRegistryStore store;

    // Reads the value under the empty name; nullopt when it is missing, which tells an undeclared
    // event from one declared with an empty assignment.
    std::optional<std::string> Value(const std::string& key) {
        std::string text;
        if (!ReadStringValue(store, HKEY_CURRENT_USER, key, "", text))
            return std::nullopt;
        return text;
    }
};

TEST_F(SoundEventsTest, FirstStartDeclaresAllNineValuesAndEveryEventSoundsTheTone) {
    // Constructing on a fresh store is what writes the declarations.
    CChatSounds sounds(store);
    const std::array<std::pair<std::string, std::string>, 9> expected{{
        {"AppEvents\\Schemes\\Apps\\Parlevox", "Brevanto Parlevox"},
        {"AppEvents\\EventLabels\\ParlevoxSays", "Says"},
        {"AppEvents\\Schemes\\Apps\\Parlevox\\ParlevoxSays\\.Current", ""},
        {"AppEvents\\EventLabels\\ParlevoxWhispers", "Whispers"},
        {"AppEvents\\Schemes\\Apps\\Parlevox\\ParlevoxWhispers\\.Current", ""},
        {"AppEvents\\EventLabels\\ParlevoxAction", "Action"},
        {"AppEvents\\Schemes\\Apps\\Parlevox\\ParlevoxAction\\.Current", ""},
        {"AppEvents\\EventLabels\\ParlevoxNotice", "Notice"},
        {"AppEvents\\Schemes\\Apps\\Parlevox\\ParlevoxNotice\\.Current", ""},
    }};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Value(key), value) << key;
    std::vector<Play> played;
    // Replaces the real player, so each Play call only records what would have sounded.
    sounds.SetPlayer([&](const Play& play) { played.push_back(play); });
    sounds.PlaySays();
    sounds.PlayWhispers();
    sounds.PlayAction();
    sounds.PlayNotice();
    // An empty assignment falls back to the built-in tone for all four events.
    EXPECT_EQ(played, std::vector<Play>(4, Play{Play::Tone, {}}));
}

TEST_F(SoundEventsTest, AssignmentsAreReadAtEveryPlayAndNeverOverwritten) {
    { CChatSounds sounds(store); }
    ASSERT_TRUE(WriteStringValue(store, HKEY_CURRENT_USER,
                                 CChatSounds::CurrentKey(CChatSounds::Whispers), "",
                                 "/usr/share/sounds/whisper.wav"));
    CChatSounds sounds(store); // declared already: the user's choice stays
    EXPECT_EQ(sounds.Lookup(CChatSounds::Whispers),
              (Play{Play::Sound, "/usr/share/sounds/whisper.wav"}));
    // Cleared on the same object: Lookup reads the store on each call instead of keeping what the
    // constructor saw.
    ASSERT_TRUE(WriteStringValue(store, HKEY_CURRENT_USER,
                                 CChatSounds::CurrentKey(CChatSounds::Whispers), "", ""));
    EXPECT_EQ(sounds.Lookup(CChatSounds::Whispers), (Play{Play::Tone, {}}));
}

TEST_F(SoundEventsTest, OnlySaysDeclaredMeansTheOthersPlayNothing) {
    // With Says assigned before the first start, the constructor writes no declarations, as the
    // missing label shows.
    ASSERT_TRUE(WriteStringValue(store, HKEY_CURRENT_USER,
                                 CChatSounds::CurrentKey(CChatSounds::Says), "", ""));
    CChatSounds sounds(store);
    EXPECT_EQ(Value("AppEvents\\EventLabels\\ParlevoxSays"), std::nullopt);
    EXPECT_EQ(sounds.Lookup(CChatSounds::Says), (Play{Play::Tone, {}}));
    for (auto event : {CChatSounds::Whispers, CChatSounds::Action, CChatSounds::Notice})
        EXPECT_EQ(sounds.Lookup(event), Play{}) << int(event);
}

TEST_F(SoundEventsTest, RealPlayersReturnWithoutAnAudioDevice) {
    CChatSounds sounds(store);
    // PlayEvent runs the real player and still returns its choice with no audio device, even for a
    // sound file that does not exist.
    EXPECT_EQ(sounds.PlayEvent(CChatSounds::Says), (Play{Play::Tone, {}}));
    ASSERT_TRUE(WriteStringValue(store, HKEY_CURRENT_USER,
                                 CChatSounds::CurrentKey(CChatSounds::Action), "",
                                 "no-such-sound"));
    EXPECT_EQ(sounds.PlayEvent(CChatSounds::Action), (Play{Play::Sound, "no-such-sound"}));
}

TEST(SoundModule, TheAudioOutputLoadsOnDemand) {
    QString error;
    // The error text is printed only if no output could be made.
    EXPECT_NE(CSoundModule::CreateOutput(error), nullptr) << error.toStdString();
}

TEST(ToneSamples, AreA400HzSineOf200Milliseconds) {
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // At 44100 Hz, 200 ms is 8820 mono samples of two bytes each as Int16, so 17640 bytes.
    const QByteArray data = MakeToneSamples(format, 400, 200);
    ASSERT_EQ(data.size(), 8820 * 2);
    const auto* samples = reinterpret_cast<const qint16*>(data.constData());
    int crossings = 0;
    // A 400 Hz sine over 0.2 s has 80 cycles with two sign changes each, about 160 crossings; the
    // tolerance allows for where the wave starts and ends.
    for (int i = 1; i < 8820; ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    EXPECT_NEAR(crossings, 160, 2);

    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Float);
    format.setSampleRate(48000);
    // At 48000 Hz, 200 ms is 9600 frames of two Float channels at four bytes per sample.
    EXPECT_EQ(MakeToneSamples(format, 400, 200).size(), 9600 * 2 * 4);
}

TEST(MessageAlert, PlaysAndFlagsOnlyWhileBeepsAreOn) {
    testsupport::TempConfigHome home;
    CChatSettings settings;
    CCommandTable commands;
    CGabbexView view(settings, commands);
    // Every prompt is rejected, so no dialog can block the test.
    view.Prompter().SetScript([](CPrompt&) { return int(QDialog::Rejected); });
    ASSERT_TRUE(view.Create());
    CMessageAlert* alert = &view.Chat().Alert();
    ASSERT_NE(alert, nullptr);
    std::vector<Play> played;
    alert->Sounds().SetPlayer([&](const Play& play) { played.push_back(play); });

    // Beeps start off: the alert plays nothing and marks nothing unseen.
    alert->AlertMessage(CChatSounds::Says);
    EXPECT_TRUE(played.empty());
    EXPECT_FALSE(view.State().UnseenMessages());

    commands.Run(ID_BEEPS);
    alert->AlertMessage(CChatSounds::Whispers);
    EXPECT_EQ(played.size(), 1u);
    EXPECT_TRUE(view.State().UnseenMessages());
    view.setWindowTitle(QStringLiteral("Parlevox"));
    // While messages are unseen, each tick toggles the "* " mark in front of the title.
    alert->BlinkTick();
    EXPECT_EQ(view.windowTitle(), "* Parlevox");
    alert->BlinkTick();
    EXPECT_EQ(view.windowTitle(), "Parlevox");
    alert->BlinkTick();
    EXPECT_EQ(view.windowTitle(), "* Parlevox");
    commands.Run(ID_BEEPS); // toggling stops the flashing at once
    EXPECT_FALSE(view.State().UnseenMessages());
    EXPECT_FALSE(view.State().MessageBeeps());
    EXPECT_EQ(view.windowTitle(), "Parlevox");
    // With beeps off a tick changes nothing.
    alert->BlinkTick();
    EXPECT_EQ(view.windowTitle(), "Parlevox");
}

} // namespace
