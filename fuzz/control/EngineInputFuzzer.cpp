// Feeds received bytes into the whole engine the way a server delivers them: straight into the
// control's connection, as if its socket had read them, then through framing, registration,
// dispatch and event delivery. No socket read and no wait for the event loop per input: the
// line handling the connection schedules is run at once with the posted events. Each input gets
// a control that has logged on (001, 005, MOTD end) and entered two rooms with a member list;
// then the input's bytes arrive as server lines, followed by a PING. The engine must take every
// line and answer the PING on the loopback socket it opened to log on (what it sends is read
// without waiting, it is already there). Events go to a recorder that reads every argument, and
// some handlers call back into the control as the chat windows do.
//
// Logging on and entering the rooms costs more than one input, so a session is kept for the
// next inputs (a hundred at most) while it is still logged on; a room an input made it leave is
// entered again.
// PARLEVOX_FUZZ_FRESH=1 gives every input a fresh session, to replay a finding exactly as the
// one input it is.
//
// PARLEVOX_FUZZ_EVENTS=1 in the environment prints the recorded events of each input.
//
// An input whose first line is exactly "IRCX" logs on to an IRCX server instead (800 before the
// welcome, room properties after the JOIN); that line is not sent.

#include "support/ControlEventLog.h"

#include "control/DispatchException.h"
#include "control/MsChatPr.h"
#include "control/irc/IrcConnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Generous: only a broken setup or an engine that stopped answering ever waits this long.
constexpr int kStepMs = 5000;
// Passes of the posted events that handling one input may take; a 64 KiB input of empty lines
// takes a few dozen.
constexpr int kMaxPasses = 100000;
// Inputs one session takes before a fresh one.
constexpr unsigned kInputsPerSession = 100;
const QByteArray kSyncToken = "parlevox-fuzz-sync";

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "engine input fuzzer: %s\n", what);
    std::abort();
}

bool Spin(const std::function<bool()>& done, int timeoutMs = kStepMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "control_engine_input_fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The server end: one listening socket for the whole run, one accepted client per session. It
// only reads what the engine sends; what the engine receives goes straight into its connection.
class Peer {
public:
    Peer() {
        if (!server.listen(QHostAddress::LocalHost, 0))
            Fail("cannot listen on 127.0.0.1");
    }

    std::string address() const { return "127.0.0.1:" + std::to_string(server.serverPort()); }

    bool accept() {
        if (!Spin([this] { return server.hasPendingConnections(); }))
            return false;
        client = server.nextPendingConnection();
        buffer.clear();
        return true;
    }

    void drop() {
        if (client) {
            client->abort();
            delete client;
        }
        // A client the engine opened but that was never accepted.
        while (server.hasPendingConnections())
            delete server.nextPendingConnection();
    }

    bool connected() const { return client && client->state() == QAbstractSocket::ConnectedState; }

    // True once the engine has sent a line that starts with the prefix and contains the text;
    // lines before it are dropped.
    bool takeLine(const QByteArray& prefix, const QByteArray& text) {
        if (!client)
            return false;
        buffer += client->readAll();
        for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n')) {
            const QByteArray line = buffer.left(end);
            const bool found = line.startsWith(prefix) && line.contains(text);
            buffer.remove(0, end + 1);
            if (found)
                return true;
        }
        return false;
    }

    // Reads without the event loop what the engine has written so far.
    void readNow() {
        if (client)
            client->waitForReadyRead(0);
    }

private:
    QTcpServer server;
    QPointer<QTcpSocket> client;
    QByteArray buffer;
};

CControlOptions Options() {
    CControlOptions options;
    options.floodBurst = 1000000; // pacing would only slow the run down
    options.floodIntervalMs = 0;
    options.motdFallbackMs = 200;
    options.quitLingerMs = 0;
    options.propertyWaitMs = 200;
    // Only a line still open when the bytes end counts against the limit; a lower one than the
    // product's lets inputs of a few kilobytes (scripts/fuzz caps them) reach it.
    options.maxLineBytes = 1024;
    return options;
}

void Touch(const CRoomObject& room) {
    if (room.IsNull())
        return;
    try {
        (void)room.RoomState();
        (void)room.RoomName();
    } catch (const CDispatchException&) {
        // A room object the engine has let go of answers with an error; that is allowed.
    }
}

// Handlers that read the control's state while an event is delivered, as the windows do.
void CallBackOnEvents(CMsChatPr& control, QObject& context) {
    QObject::connect(&control, &CMsChatPr::ConnectionStateChanged, &context,
                     [&control](ConnectionState) {
                         (void)control.Nickname();
                         (void)control.ServerProtocol();
                     });
    QObject::connect(&control, &CMsChatPr::RoomStateChanged, &context,
                     [](const CRoomObject& room, std::int32_t) { Touch(room); });
    QObject::connect(&control, &CMsChatPr::MemberJoined, &context,
                     [](const CRoomObject& room, const std::string&, const CItemBag& member) {
                         Touch(room);
                         (void)member.ItemOr("Nickname").Text();
                     });
    QObject::connect(&control, &CMsChatPr::MemberLeft, &context,
                     [](const CRoomObject& room, const std::string&) { Touch(room); });
    QObject::connect(&control, &CMsChatPr::MemberKicked, &context,
                     [](const CRoomObject& room, const std::string&, const std::string&,
                        const std::string&) { Touch(room); });
    QObject::connect(&control, &CMsChatPr::RoomPropertiesReceived, &context,
                     [](const CRoomObject& room, const CItemBag&) { Touch(room); });
}

// Reads what the rooms hold after the input, through the calls the windows use.
void ReadRooms(const CRoomObject& first, const CRoomObject& second) {
    for (const CRoomObject* room : {&first, &second}) {
        Touch(*room);
        try {
            const CItemBag bag = room->RoomPropertyBag("Topic");
            for (const auto& item : bag.Items())
                (void)testsupport::ControlEventLog::Text(item.second);
        } catch (const CDispatchException&) {
            // Not entered (any more), or the object was released: an error, not a crash.
        }
    }
}

// What a server answers to the JOIN of one of the session's two rooms.
struct RoomScript {
    const char* name;
    QByteArray joined;
    QByteArray plainModes;
    QByteArray ircxProperties;
};

const RoomScript kRooms[2] = {
    {"#t",
     ":alice!~alice@127.0.0.1 JOIN :#t\r\n"
     ":irc.test.local 353 alice = #t :@alice bob +carol ~dave %erin &frank\r\n"
     ":irc.test.local 366 alice #t :End of NAMES list\r\n",
     ":irc.test.local 324 alice #t +ntl 50\r\n",
     ":irc.test.local 818 alice #t LANGUAGE :English\r\n"
     ":irc.test.local 819 alice #t :End of properties\r\n"},
    {"&u",
     ":alice!~alice@127.0.0.1 JOIN :&u\r\n"
     ":irc.test.local 353 alice = &u :alice @bob\r\n"
     ":irc.test.local 366 alice &u :End of NAMES list\r\n",
     ":irc.test.local 324 alice &u +s\r\n", ":irc.test.local 819 alice &u :End of properties\r\n"},
};

bool Entered(const CRoomObject& room) {
    try {
        return !room.IsNull() && room.RoomState() == 2;
    } catch (const CDispatchException&) {
        return false;
    }
}

class Session {
public:
    explicit Session(bool ircx) : ircx(ircx) {}

    ~Session() {
        control.reset();
        peer.drop();
        // Let deferred deletions of the engine's sockets run before the next input.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool loggedOn() const {
        return control && connection && control->State() == ConnectionState::LoggedOn &&
               peer.connected();
    }

    void logOn() {
        control.reset(CMsChatPr::Create(nullptr, Options()));
        if (!control)
            Fail("the control could not be created");
        log = std::make_unique<testsupport::ControlEventLog>(*control);
        CallBackOnEvents(*control, *log);

        control->ConnectAndLogOn(peer.address(), "alice", CVariant::String("alice"),
                                 CVariant::String("Alice A"), CVariant::String(""));
        if (!peer.accept() ||
            !Spin([this] { return control->State() == ConnectionState::LoggingOn; }))
            Fail("the engine did not open its connection");
        // The only connection so far: the one just opened.
        connection = control->findChild<IrcConnection*>();
        auto* socket = connection ? connection->findChild<QAbstractSocket*>() : nullptr;
        if (!socket)
            Fail("the engine has no connection");
        // Each input's PONG is a small write after the last one: without this it waits for the
        // peer's delayed acknowledgement of the previous one, tens of milliseconds per input.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        receive(ircx ? ":irc.test.local 800 * 1 0 ANON 512 *\r\n"
                     : ":irc.test.local 451 * :Connection not registered\r\n");
        receive(":irc.test.local 001 alice :Welcome to the net alice!~alice@127.0.0.1\r\n"
                ":irc.test.local 005 alice PREFIX=(qaohv)~&@%+ CHANMODES=beI,k,l,imnpst "
                "CHANTYPES=#& CASEMAPPING=rfc1459 NICKLEN=9 :are supported\r\n"
                ":irc.test.local 376 alice :End of MOTD\r\n");
        if (control->State() != ConnectionState::LoggedOn)
            Fail("the scripted welcome did not log the engine on");
    }

    // Enters again the rooms an input made the engine leave; false when it did not enter them
    // (an input renamed the user, say).
    bool enterRooms() {
        for (int i = 0; i < 2 && loggedOn(); ++i) {
            if (Entered(rooms[i]))
                continue;
            const RoomScript& script = kRooms[i];
            rooms[i] = control->RoomCollection().AddRoom(CVariant::Long(1),
                                                         CVariant::String(i ? "k2" : "k1"));
            rooms[i].EnterRoom(CVariant::String(script.name), CVariant::String(""));
            receive(script.joined);
            receive(ircx ? script.ircxProperties : script.plainModes);
        }
        log->take();
        return loggedOn() && Entered(rooms[0]) && Entered(rooms[1]);
    }

    void feed(const QByteArray& input) {
        // The input arrives on its own first, so a line without an end is seen open and can
        // run into the receive limit; the leading CR LF then ends it before the PING.
        receive(input);
        // A token of its own per input, so a PONG an input asked for never passes for this one.
        const QByteArray token = kSyncToken + QByteArray::number(++syncs);
        receive("\r\nPING :" + token + "\r\n");
        if (loggedOn()) {
            // Lets the engine's socket write and its due timers run, without waiting.
            QCoreApplication::processEvents();
            const bool answered = Spin([&] {
                peer.readNow();
                return peer.takeLine("PONG", token) || !loggedOn();
            });
            if (!answered)
                Fail("the engine stopped answering while logged on");
        }
        ReadRooms(rooms[0], rooms[1]);
        // To see what the engine made of an input (a reproducer, a new seed).
        if (qEnvironmentVariableIsSet("PARLEVOX_FUZZ_EVENTS")) {
            for (const QString& event : log->events)
                std::fprintf(stderr, "%s\n", qPrintable(event));
        }
        // The session lives on: what this input caused must not pile up for the next.
        log->take();
    }

private:
    // Hands bytes to the connection as its socket would and, when they end a line, runs the
    // line handling this schedules until every line is taken.
    void receive(const QByteArray& bytes) {
        if (!connection)
            return;
        connection->receive(bytes);
        if (!bytes.endsWith('\n'))
            return;
        // A connection that failed or closed keeps what it had not taken; that is not handled.
        for (int pass = 0; connection && connection->isOpen() && connection->pendingBytes() > 0;
             ++pass) {
            if (pass == kMaxPasses)
                Fail("the engine stopped taking received lines");
            QCoreApplication::sendPostedEvents();
        }
    }

    Peer peer;
    bool ircx;
    quint64 syncs = 0;
    std::unique_ptr<CMsChatPr> control;
    QPointer<IrcConnection> connection;
    std::unique_ptr<testsupport::ControlEventLog> log;
    CRoomObject rooms[2];
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    App();
    static const bool fresh = qEnvironmentVariableIsSet("PARLEVOX_FUZZ_FRESH");
    static std::unique_ptr<Session> sessions[2]; // plain, IRCX
    QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const bool ircx = input.startsWith("IRCX\n") || input.startsWith("IRCX\r\n");
    if (ircx)
        input.remove(0, input.indexOf('\n') + 1);
    std::unique_ptr<Session>& session = sessions[ircx ? 1 : 0];
    // Now and then a fresh start anyway: the members and rooms inputs add pile up, and every
    // ISUPPORT line then rekeys all of them. Logging on costs about as much as ten inputs.
    static unsigned inputs = 0;
    if (fresh || !session || !session->loggedOn() || ++inputs % kInputsPerSession == 0 ||
        !session->enterRooms()) {
        session.reset();
        session = std::make_unique<Session>(ircx);
        session->logOn();
        if (!session->enterRooms())
            Fail("the rooms were not entered");
    }
    session->feed(input);
    return 0;
}
