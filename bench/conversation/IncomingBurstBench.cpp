// A burst of incoming lines in a translated room: a scripted IRC peer on loopback sends them all
// at once to the real control and view, and every line is translated (Spanish through English
// into French, two calls) by the project's translation server on its phrase-table engine, also on
// loopback. Prints the lines shown per second and the longest time the event loop went without
// running a 5 ms timer, against the same burst in a room without translation as the baseline
// (target: longest stall under 50 ms), and how much of that stall the window thread itself spent
// working, which tells a long pass from a thread kept waiting by a busy machine.
//
//   conversation_bench [lines] [workers]

#include "support/ScriptedLineServer.h"
#include "support/TranslationServerThread.h"
#include "support/WaitFor.h"

#include "app/GabbexView.h"
#include "chat/ChatParts.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/MemberListCtrl.h"
#include "chat/RoomTabs.h"
#include "chat/SendReceive.h"
#include "control/MsChatPr.h"
#include "server/EngineSet.h"
#include "server/PhraseTableEngine.h"
#include "server/ServerConfig.h"
#include "server/TranslationServer.h"
#include "settings/ChatSettings.h"
#include "translation/Languages.h"
#include "translation/TranslationClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <future>
#include <memory>
#include <string>

namespace {

constexpr const char* kPhrases = "es-en\thola\thello\n"
                                 "es-en\tamigos\tfriends\n"
                                 "es-en\tque tal\thow are you\n"
                                 "en-fr\thello\tbonjour\n"
                                 "en-fr\tfriends\tamis\n"
                                 "en-fr\thow are you\tcomment ça va\n";

struct Result {
    double linesPerSecond = 0;
    qint64 longestStallMs = 0;
    // The window thread's own CPU time within the longest stall: near the stall, the pass was
    // that long; far below it, the thread was waiting for a core of a busy machine.
    double longestStallCpuMs = 0;
    // The most CPU time the window thread spent between two ticks: its longest pass of work.
    double longestPassCpuMs = 0;
    bool complete = false;
};

double WindowThreadCpuMs() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

// One view logged on to a fresh scripted peer, one room, one burst.
Result Burst(int lines, bool translated, quint16 translationPort, int workers) {
    testsupport::ScriptedLineServer peer;
    if (!peer.listen())
        return {};
    peer.setResponder([&peer](const QByteArray& line) {
        if (line.startsWith("JOIN ")) {
            peer.send(":me!me@127.0.0.1 JOIN :#bench");
            peer.send(":irc.test.local 353 me = #bench :@me bob");
            peer.send(":irc.test.local 366 me #bench :End of NAMES list");
        } else if (line == "MODE #bench") {
            peer.send(":irc.test.local 324 me #bench +nt");
        }
    });
    CTranslationClient client;
    const std::string host = "127.0.0.1[" + std::to_string(translationPort) + "]";
    client.BindTranslationServer({[host](std::string& value) {
                                      value = host;
                                      return true;
                                  },
                                  {}});
    CChatSettings settings;
    CCommandTable commands;
    auto view = std::make_unique<CGabbexView>(settings, commands, nullptr, [](QObject* owner) {
        CControlOptions options;
        options.floodBurst = 100000;
        return CMsChatPr::Create(owner, options);
    });
    view->Prompter().SetScript([](CPrompt& prompt) {
        return prompt.kind == CPrompt::Kind::Dialog ? int(QDialog::Rejected) : int(IDOK);
    });
    view->SetTranslation(
        [&client](std::int32_t direction, const std::string& text) {
            return client.GetTranslation(direction, text);
        },
        workers);
    if (!view->Create())
        return {};
    CSendReceive* conversation = &view->Chat().Conversation();
    view->resize(640, 400);
    view->State().SetOwnNickname("me");
    view->Control()->ConnectAndLogOn("127.0.0.1:" + std::to_string(peer.port()), "me",
                                     CVariant::String("me"), CVariant::String("me"), CVariant());
    peer.waitForLineMatching([](const QByteArray& line) { return line.startsWith("USER"); });
    peer.send(":irc.test.local 001 me :Welcome");
    peer.send(":irc.test.local 376 me :End of MOTD");
    testsupport::WaitFor([&] { return view->State().IsConnection(ConnectionState::LoggedOn); });
    view->Chat().RoomTabs().EnterRoomByName("#bench", "");
    CChatRoom* room = view->State().RoomAt(view->State().LastTab());
    testsupport::WaitFor([&] { return room->memberList->RowCount() == 2; });
    if (translated) {
        room->roomLanguage = LanguageSpanish;
        room->readLanguage = LanguageFrench;
    }

    int received = 0;
    QObject::connect(view->Control(), &CMsChatPr::RoomMessageReceived, view.get(),
                     [&received] { ++received; });
    QByteArray burst;
    for (int i = 0; i < lines; ++i)
        burst += ":bob!bob@127.0.0.1 PRIVMSG #bench :hola amigos " + QByteArray::number(i) + "\r\n";

    QTimer ticker;
    ticker.setInterval(5);
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    double longestCpu = 0;
    double longestPassCpu = 0;
    double cpuAtTick = WindowThreadCpuMs();
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        const double cpu = WindowThreadCpuMs();
        if (gap > longest) {
            longest = gap;
            longestCpu = cpu - cpuAtTick;
        }
        longestPassCpu = std::max(longestPassCpu, cpu - cpuAtTick);
        cpuAtTick = cpu;
    });
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    cpuAtTick = WindowThreadCpuMs();
    ticker.start();
    peer.sendRaw(burst);
    Result result;
    result.complete = testsupport::WaitFor(
        [&] { return received == lines && conversation->Queue().PendingCount() == 0; }, 600000);
    const qint64 elapsed = std::max<qint64>(1, clock.elapsed());
    ticker.stop();
    result.linesPerSecond = double(received) * 1000.0 / double(elapsed);
    result.longestStallMs = longest;
    result.longestStallCpuMs = longestCpu;
    result.longestPassCpuMs = longestPassCpu;
    view.reset();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int workers = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;

    std::string error;
    std::shared_ptr<TranslationEngine> phrases = PhraseTableEngine::parse(kPhrases, error);
    if (!phrases) {
        std::fprintf(stderr, "phrase table: %s\n", error.c_str());
        return 1;
    }
    auto engines = std::make_shared<EngineSet>();
    engines->use(phrases, {1, 2});
    testsupport::TranslationServerThread server(engines, 100000);
    const quint16 port = server.Start();
    if (port == 0)
        return 1;

    const Result baseline = Burst(lines, false, port, workers);
    const Result translated = Burst(lines, true, port, workers);
    std::printf("burst of %d incoming lines, %d translation workers\n", lines, workers);
    const auto print = [](const char* name, const Result& r) {
        std::printf("  %-30s %9.0f lines/s, longest event-loop stall %4lld ms (window thread CPU "
                    "in it %5.1f ms; most CPU between two ticks %5.1f ms)%s\n",
                    name, r.linesPerSecond, static_cast<long long>(r.longestStallMs),
                    r.longestStallCpuMs, r.longestPassCpuMs, r.complete ? "" : " (incomplete)");
    };
    print("untranslated room (baseline):", baseline);
    print("translated room (es>en>fr):", translated);
    std::printf("  target: longest stall under 50 ms\n");
    return baseline.complete && translated.complete ? 0 : 1;
}
