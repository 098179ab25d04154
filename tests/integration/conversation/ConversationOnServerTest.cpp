// Parlevox users conversing through a real ngircd and the project's translation server on
// loopback: a French and an English speaker in one room, the order of each room's lines while a
// slow server translates, a translation server that is down or never answers, a mixed room on
// Apertium, and a pasted text of three lines.
#include "ConversationClient.h"
#include "SilentTranslationServer.h"
#include "support/IrcServers.h"
#include "support/RawIrcClient.h"
#include "support/RequirePeer.h"
#include "support/TempConfigHome.h"
#include "support/TranslationServerThread.h"

#include "chat/SendMessages.h"
#include "chattypes/ChatModes.h"
#include "display/LineOrigin.h"
#include "server/ApertiumEngine.h"
#include "server/EngineSet.h"
#include "server/PhraseTableEngine.h"
#include "server/ServerConfig.h"
#include "server/TranslationServer.h"
#include "translation/Languages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextBlock>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <future>
#include <iostream>
#include <mutex>

namespace {

using testsupport::WaitFor;

std::vector<std::int32_t> AllDirections() {
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}

// A slow engine: every call takes its time and leaves the text marked with its direction.
class SlowEngine : public TranslationEngine {
public:
    explicit SlowEngine(std::chrono::milliseconds delay) : delay(delay) {}
    std::string name() const override { return "slow"; }
    bool serves(int32_t) const override { return true; }
    EngineResult translate(int32_t direction, const std::string& text) override {
        std::this_thread::sleep_for(delay);
        return EngineResult::success("{" + std::to_string(direction) + "}" + text);
    }

private:
    std::chrono::milliseconds delay;
};

class ConversationOnServer : public ::testing::Test {
protected:
    testsupport::TempConfigHome home;
    testsupport::NgircdServer irc;

    std::unique_ptr<ConversationClient> MakeClient(const std::string& nickname, quint16 port) {
        return std::make_unique<ConversationClient>(nickname, port);
    }
    quint16 StartTranslation(std::shared_ptr<TranslationEngine> engine) {
        auto engines = std::make_shared<EngineSet>();
        engines->use(std::move(engine), AllDirections());
        translationServer = std::make_unique<testsupport::TranslationServerThread>(engines);
        return translationServer->Start();
    }
    void TearDown() override { translationServer.reset(); }

    std::unique_ptr<testsupport::TranslationServerThread> translationServer;
};

constexpr const char* kPhrases = "fr-en\tbonjour tout le monde\thello everyone\n"
                                 "en-es\thello everyone\thola a todos\n"
                                 "es-en\thola a todos\thello everyone\n"
                                 "en-fr\thello everyone\tbonjour tout le monde\n"
                                 "en-es\tnice to meet you\tencantado de conocerte\n"
                                 "es-en\tencantado de conocerte\tnice to meet you\n"
                                 "en-fr\tnice to meet you\tenchanté de vous rencontrer\n";

TEST_F(ConversationOnServer, AFrenchAndAnEnglishSpeakerConverse) {
    PARLEVOX_START_IRC_SERVER(irc);
    std::string error;
    std::shared_ptr<TranslationEngine> phrases = PhraseTableEngine::parse(kPhrases, error);
    ASSERT_TRUE(phrases) << error;
    const quint16 port = StartTranslation(phrases);
    ASSERT_NE(port, 0);

    auto pierre = MakeClient("pierre", port);
    auto john = MakeClient("john", port);
    ASSERT_TRUE(pierre->LogOn(irc.port()));
    ASSERT_TRUE(john->LogOn(irc.port()));
    CChatRoom* pierreRoom = pierre->Enter("#parlevox");
    ASSERT_TRUE(pierreRoom);
    CChatRoom* johnRoom = john->Enter("#parlevox");
    ASSERT_TRUE(johnRoom);
    // Pierre's client has seen John come in before anyone speaks, so the join line comes first.
    ASSERT_TRUE(WaitFor([&] { return pierreRoom->memberList->FindRow("john") >= 0; }, 10000));
    // The room speaks Spanish, neither user's own language, so each sees the room text under
    // the other's lines.
    pierreRoom->inputLanguage = pierreRoom->readLanguage = LanguageFrench;
    johnRoom->inputLanguage = johnRoom->readLanguage = LanguageEnglish;
    pierreRoom->roomLanguage = johnRoom->roomLanguage = LanguageSpanish;

    // Each waits for the other's line by its text: the panes also hold the room mode and join
    // lines, which come when the server sends them.
    const auto lastLineIs = [](const CChatRoom* room, const std::string& line) {
        const std::vector<std::string> lines = testsupport::PaneLines(room->history);
        return !lines.empty() && lines.back() == line;
    };
    pierre->Say("bonjour tout le monde");
    ASSERT_TRUE(WaitFor([&] { return lastLineIs(johnRoom, "\t(hola a todos)"); }, 10000));
    john->Say("nice to meet you");
    ASSERT_TRUE(
        WaitFor([&] { return lastLineIs(pierreRoom, "\t(encantado de conocerte)"); }, 10000));
    ASSERT_TRUE(pierre->Settled());
    ASSERT_TRUE(john->Settled());

    const std::vector<std::string> pierreSees = testsupport::PaneLines(pierreRoom->history);
    const std::vector<std::string> johnSees = testsupport::PaneLines(johnRoom->history);
    auto tail = [](const std::vector<std::string>& lines, std::size_t n) {
        return std::vector<std::string>(lines.end() - std::ptrdiff_t(n), lines.end());
    };
    EXPECT_EQ(tail(pierreSees, 4),
              (std::vector<std::string>{"<pierre says>\tbonjour tout le monde", "\t(hola a todos)",
                                        "<john says>\tenchanté de vous rencontrer",
                                        "\t(encantado de conocerte)"}));
    EXPECT_EQ(
        tail(johnSees, 4),
        (std::vector<std::string>{"<pierre says>\thello everyone", "\t(hola a todos)",
                                  "<john says>\tnice to meet you", "\t(encantado de conocerte)"}));
    EXPECT_FALSE(pierre->TranslatedOnWindowThread());
    EXPECT_FALSE(john->TranslatedOnWindowThread());
}

// A second user played by a raw client that has joined the given rooms.
std::unique_ptr<testsupport::RawIrcClient> RawUser(quint16 port, const QByteArray& nickname,
                                                   const QList<QByteArray>& rooms) {
    auto user = std::make_unique<testsupport::RawIrcClient>();
    if (!user->connectTo(port))
        return nullptr;
    user->registerAs(nickname);
    if (user->waitForCommand("001").isEmpty())
        return nullptr;
    for (const QByteArray& room : rooms) {
        user->send("JOIN " + room);
        if (user->waitForCommand("366").isEmpty())
            return nullptr;
    }
    return user;
}

// Waits for a line of a raw user while this thread's event loop keeps running, so that the
// Parlevox client on the same thread goes on sending.
QByteArray WaitLine(testsupport::RawIrcClient& user,
                    const std::function<bool(const QByteArray&)>& match, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QByteArray line = user.waitForLine(match, 20);
        if (!line.isEmpty())
            return line;
    }
    return {};
}

// Makes sure the server has handled everything the user sent before.
bool Sync(testsupport::RawIrcClient& user) {
    user.send("PING :sync");
    return !user.waitForLine([](const QByteArray& line) {
                    return line.contains("PONG") && line.contains("sync");
                })
                .isEmpty();
}

// The events of a room's pane in order: "a1" for a translated message a1, "join" and "mode" for
// the member lines of carol; room-text lines and anything else are left out.
std::vector<std::string> Events(const std::vector<std::string>& lines) {
    std::vector<std::string> events;
    for (const std::string& line : lines) {
        const auto marked = line.find("}");
        if (line.starts_with("<bob says>\t{1}") && marked != std::string::npos)
            events.push_back(line.substr(marked + 1));
        else if (line.find("carol") != std::string::npos &&
                 line.find("sets mode") != std::string::npos)
            events.push_back("mode");
        else if (line.starts_with("carol "))
            events.push_back("join");
    }
    return events;
}

// Measures the longest time the event loop of this thread went without running a timer.
class StallMeter {
public:
    StallMeter() {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout,
                         [this] { longest = std::max(longest, clock.restart()); });
        clock.start();
        timer.start();
    }
    qint64 LongestMs() const { return longest; }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 longest = 0;
};

TEST_F(ConversationOnServer, EachRoomKeepsTheOrderOfItsEventsWhileASlowServerTranslates) {
    PARLEVOX_START_IRC_SERVER(irc);
    const quint16 port =
        StartTranslation(std::make_shared<SlowEngine>(std::chrono::milliseconds(200)));
    ASSERT_NE(port, 0);
    // bob opens both rooms first, so he may give voice in #a.
    auto bob = RawUser(irc.port(), "bob", {"#a", "#b"});
    ASSERT_TRUE(bob);
    auto carol = RawUser(irc.port(), "carol", {});
    ASSERT_TRUE(carol);
    auto alice = MakeClient("alice", port);
    ASSERT_TRUE(alice->LogOn(irc.port()));
    CChatRoom* roomA = alice->Enter("#a");
    CChatRoom* roomB = alice->Enter("#b");
    ASSERT_TRUE(roomA && roomB);
    for (CChatRoom* room : {roomA, roomB}) {
        room->roomLanguage = LanguageSpanish;
        room->readLanguage = LanguageEnglish;
    }

    QElapsedTimer burst;
    burst.start();
    bob->send("PRIVMSG #a :a1");
    bob->send("PRIVMSG #b :b1");
    bob->send("PRIVMSG #a :a2");
    // The server may hold one user's lines back (flood penalty): each step waits until the
    // server has handled the one before, so the order in which the events arrive is known.
    ASSERT_TRUE(Sync(*bob));
    carol->send("JOIN #a");
    ASSERT_FALSE(bob->waitForLine([](const QByteArray& line) {
                        return line.startsWith(":carol!") && line.contains(" JOIN ");
                    })
                     .isEmpty());
    bob->send("PRIVMSG #a :a3");
    bob->send("MODE #a +v carol");
    ASSERT_TRUE(Sync(*bob));
    bob->send("PRIVMSG #b :b2");
    bob->send("PRIVMSG #a :a4");
    bob->send("PRIVMSG #b :b3");
    // Measured from here on: the syncs above block this thread on purpose.
    StallMeter stalls;
    const std::vector<std::string> expectA = {"a1", "a2", "join", "a3", "mode", "a4"};
    const std::vector<std::string> expectB = {"b1", "b2", "b3"};
    ASSERT_TRUE(WaitFor(
        [&] {
            return Events(testsupport::PaneLines(roomA->history)).size() == expectA.size() &&
                   Events(testsupport::PaneLines(roomB->history)).size() == expectB.size();
        },
        30000))
        << ::testing::PrintToString(testsupport::PaneLines(roomA->history));
    std::cout << "[ order ] 9 events in two rooms through a 200 ms server in " << burst.elapsed()
              << " ms; longest event-loop stall " << stalls.LongestMs() << " ms\n";
    EXPECT_EQ(Events(testsupport::PaneLines(roomA->history)), expectA);
    EXPECT_EQ(Events(testsupport::PaneLines(roomB->history)), expectB);
    // The window's thread never waited for a translation: every call ran on a worker.
    EXPECT_FALSE(alice->TranslatedOnWindowThread());
    EXPECT_GE(alice->CallingThreads(), 1u);
}

TEST_F(ConversationOnServer, WithTheTranslationServerDownLinesAreMarkedAndTheErrorTextIsSent) {
    PARLEVOX_START_IRC_SERVER(irc);
    auto bob = RawUser(irc.port(), "bob", {"#a"});
    ASSERT_TRUE(bob);
    auto alice = MakeClient("alice", testsupport::IrcServer::freePort());
    ASSERT_TRUE(alice->LogOn(irc.port()));
    CChatRoom* room = alice->Enter("#a");
    ASSERT_TRUE(room);
    room->roomLanguage = LanguageSpanish;
    room->readLanguage = room->inputLanguage = LanguageEnglish;

    bob->send("PRIVMSG #a :hola");
    // The line keeps its original words behind the failure mark, and the error text is kept
    // for its tool tip; no room-text line repeats the original.
    const std::string marked = "<bob says>\t" + std::string(CLineOrigin::kFailedMarker) + "hola";
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto lines = testsupport::PaneLines(room->history);
            return std::find(lines.begin(), lines.end(), marked) != lines.end();
        },
        15000));
    ASSERT_TRUE(alice->Settled());
    EXPECT_EQ(testsupport::PaneLines(room->history), std::vector<std::string>{marked});
    const CLineOrigin* origin = nullptr;
    for (QTextBlock block = room->history->document()->begin(); block.isValid() && !origin;
         block = block.next())
        origin = CLineOrigin::Of(block);
    ASSERT_NE(origin, nullptr);
    EXPECT_TRUE(origin->failure.starts_with("Translation Error = ")) << origin->failure;

    alice->Say("hello");
    const QByteArray sent =
        WaitLine(*bob, [](const QByteArray& line) { return line.contains("PRIVMSG #a :"); });
    EXPECT_TRUE(sent.contains("PRIVMSG #a :Translation Error = ")) << sent.toStdString();
}

TEST_F(ConversationOnServer, APastedThreeLineTextArrivesAsThreeMessages) {
    PARLEVOX_START_IRC_SERVER(irc);
    auto bob = RawUser(irc.port(), "bob", {"#a"});
    ASSERT_TRUE(bob);
    auto alice = MakeClient("alice", 0);
    ASSERT_TRUE(alice->LogOn(irc.port()));
    CChatRoom* room = alice->Enter("#a");
    ASSERT_TRUE(room);
    alice->view->Input()->setFocus();
    alice->view->Input()->setPlainText(QStringLiteral("one\ntwo\nthree"));
    alice->commands.Run(ID_SEND);
    std::vector<QByteArray> got;
    for (int i = 0; i < 3; ++i) {
        const QByteArray line =
            WaitLine(*bob, [](const QByteArray& l) { return l.contains(" PRIVMSG #a :"); });
        ASSERT_FALSE(line.isEmpty());
        got.push_back(line.mid(line.indexOf(" :") + 2));
    }
    EXPECT_EQ(got, (std::vector<QByteArray>{"one", "two", "three"}));
}

} // namespace

TEST_F(ConversationOnServer, AHungTranslationHoldsOnlyItsOwnRoom) {
    PARLEVOX_START_IRC_SERVER(irc);
    SilentTranslationServer silent;
    ASSERT_NE(silent.Port(), 0);
    auto bob = RawUser(irc.port(), "bob", {"#a", "#b"});
    ASSERT_TRUE(bob);
    auto alice = MakeClient("alice", silent.Port());
    ASSERT_TRUE(alice->LogOn(irc.port()));
    CChatRoom* roomA = alice->Enter("#a");
    CChatRoom* roomB = alice->Enter("#b");
    ASSERT_TRUE(roomA && roomB);
    roomA->roomLanguage = LanguageSpanish;
    roomA->inputLanguage = roomA->readLanguage = LanguageEnglish;
    CSendMessages& sending = alice->view->Chat().Sending();

    sending.SendText(*roomA, "alice", MessageType::Say, "waits for the engine");
    sending.SendText(*roomB, "alice", MessageType::Say, "no languages here");
    bob->send("PRIVMSG #b :still flowing");
    // #b's line reaches the server and bob's line reaches #b while #a's call hangs.
    const QByteArray sent = WaitLine(
        *bob, [](const QByteArray& line) { return line.contains("PRIVMSG #"); }, 5000);
    EXPECT_TRUE(sent.contains("PRIVMSG #b :no languages here")) << sent.toStdString();
    EXPECT_TRUE(WaitFor(
        [&] {
            const auto lines = testsupport::PaneLines(roomB->history);
            return std::find(lines.begin(), lines.end(), "<bob says>\tstill flowing") !=
                   lines.end();
        },
        5000));
    EXPECT_TRUE(alice->conversation->Queue().IsHolding(roomA->roomObject.Impl().get()));

    // The hung call ends with an error once the server goes; #a's line then follows.
    silent.Close();
    EXPECT_TRUE(alice->Settled());
    const QByteArray late =
        WaitLine(*bob, [](const QByteArray& line) { return line.contains("PRIVMSG #a :"); });
    EXPECT_FALSE(late.isEmpty());
}

// Passes every call to Apertium and remembers the texts the engine was given.
class RecordingApertium : public TranslationEngine {
public:
    std::string name() const override { return "apertium"; }
    bool serves(int32_t direction) const override { return engine.serves(direction); }
    EngineResult translate(int32_t direction, const std::string& text) override {
        {
            std::lock_guard lock(mutex);
            texts.push_back(text);
        }
        return engine.translate(direction, text);
    }
    std::vector<std::string> Texts() {
        std::lock_guard lock(mutex);
        return texts;
    }

private:
    ApertiumEngine engine;
    std::mutex mutex;
    std::vector<std::string> texts;
};

TEST_F(ConversationOnServer, InAMixedRoomEnglishLinesReachTheEnglishReaderUntranslated) {
    if (!QFile::exists("/usr/share/apertium/modes/spa-eng.mode"))
        PARLEVOX_SKIP_OR_FAIL_WITHOUT_PEER("Apertium's Spanish-English data is not installed");
    PARLEVOX_START_IRC_SERVER(irc);
    auto apertium = std::make_shared<RecordingApertium>();
    const quint16 port = StartTranslation(apertium);
    ASSERT_NE(port, 0);
    auto maria = RawUser(irc.port(), "maria", {"#mix"});
    auto bob = RawUser(irc.port(), "bob", {"#mix"});
    ASSERT_TRUE(maria && bob);
    auto alice = MakeClient("alice", port);
    ASSERT_TRUE(alice->LogOn(irc.port()));
    CChatRoom* room = alice->Enter("#mix");
    ASSERT_TRUE(room);
    room->roomLanguage = LanguageSpanish;
    room->inputLanguage = room->readLanguage = LanguageEnglish;
    room->showRoomText = false;

    maria->send("PRIVMSG #mix :Mañana vamos a la playa con todos nuestros amigos.");
    ASSERT_TRUE(Sync(*maria));
    bob->send("PRIVMSG #mix :I think the meeting is at five tomorrow");
    ASSERT_TRUE(WaitFor([&] { return testsupport::PaneLines(room->history).size() == 2; }, 20000));
    ASSERT_TRUE(alice->Settled());
    const std::vector<std::string> lines = testsupport::PaneLines(room->history);
    EXPECT_EQ(lines[1], "<bob says>\tI think the meeting is at five tomorrow");
    // Maria's line is in English, as Apertium gives it and tidied of its blanks.
    EXPECT_TRUE(lines[0].starts_with("<maria says>\tTomorrow")) << lines[0];
    EXPECT_EQ(lines[0].find(" ."), std::string::npos) << lines[0];
    const std::vector<std::string> engineSaw = apertium->Texts();
    EXPECT_EQ(std::count_if(engineSaw.begin(), engineSaw.end(),
                            [](const std::string& text) {
                                return text.find("meeting") != std::string::npos;
                            }),
              0);

    // Alice's English reaches the room in Spanish without the engine's stray blanks.
    alice->Say("My name is Sam. I live in Madrid.");
    const QByteArray sent = WaitLine(*bob, [](const QByteArray& line) {
        return line.startsWith(":alice!") && line.contains(" PRIVMSG #mix :");
    });
    EXPECT_TRUE(sent.endsWith("PRIVMSG #mix :Mi nombre es Sam. Vivo en Madrid."))
        << sent.toStdString();
}
