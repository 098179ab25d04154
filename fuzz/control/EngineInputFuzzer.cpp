// Feeds received bytes into the whole engine the way a server delivers them: over a loopback
// socket into the control's connection, framing, registration, dispatch and event delivery.
// Each input gets a fresh control that has logged on (001, 005, MOTD end) and entered two rooms
// with a member list; then the input's bytes arrive as server lines, followed by a PING whose
// answer shows that every line before it was handled. Events go to a recorder that reads every
// argument, and some handlers call back into the control as the chat windows do.
//
// Logging on and entering the rooms costs far more than one input, so a session is kept for the
// next input while it is still logged on and inside both rooms (thousands of inputs a second
// instead of tens). PARLEVOX_FUZZ_FRESH=1 gives every input a fresh session, to replay a finding
// exactly as the one input it is.
//
// PARLEVOX_FUZZ_EVENTS=1 in the environment prints the recorded events of each input.
//
// An input whose first line is exactly "IRCX" logs on to an IRCX server instead (800 before the
// welcome, room properties after the JOIN); that line is not sent.

#include "support/ControlEventLog.h"

#include "control/DispatchException.h"
#include "control/MsChatPr.h"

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

// Generous: only a broken setup or an engine that stopped reading ever waits this long.
constexpr int kStepMs = 5000;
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

// The server end: one listening socket for the whole run, one accepted client per input.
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
        // The input and the PING after it are two small writes: without this the second waits
        // for the acknowledgement of the first, tens of milliseconds per input.
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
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

    void flush() {
        if (client)
            client->flush();
    }

    bool connected() const { return client && client->state() == QAbstractSocket::ConnectedState; }

    void send(const QByteArray& bytes) {
        if (client)
            client->write(bytes);
    }

    // True once the client has sent a line that starts with the prefix and contains the text;
    // lines before it are consumed.
    bool takeLine(const QByteArray& prefix, const QByteArray& text = {}) {
        if (client)
            buffer += client->readAll();
        for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n')) {
            const QByteArray line = buffer.left(end);
            buffer.remove(0, end + 1);
            if (line.startsWith(prefix) && line.contains(text))
                return true;
        }
        return false;
    }

    bool waitForLine(const QByteArray& prefix) {
        return Spin([&] { return takeLine(prefix); });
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

class Session {
public:
    explicit Session(bool ircx) : ircx(ircx) {}

    // Still logged on and inside both rooms, so the next input meets the same starting point.
    bool usable() const {
        if (!control || control->State() != ConnectionState::LoggedOn || !peer.connected())
            return false;
        for (const CRoomObject& room : rooms) {
            try {
                if (room.IsNull() || room.RoomState() != 2)
                    return false;
            } catch (const CDispatchException&) {
                return false;
            }
        }
        return true;
    }

    ~Session() {
        control.reset();
        peer.drop();
        // Let deferred deletions of the engine's sockets run before the next input.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void logOnAndEnter() {
        control.reset(CMsChatPr::Create(nullptr, Options()));
        if (!control)
            Fail("the control could not be created");
        log = std::make_unique<testsupport::ControlEventLog>(*control);
        CallBackOnEvents(*control, *log);

        control->ConnectAndLogOn(peer.address(), "alice", CVariant::String("alice"),
                                 CVariant::String("Alice A"), CVariant::String(""));
        if (!peer.accept() || !peer.waitForLine("USER "))
            Fail("the engine did not open its registration");
        if (ircx)
            peer.send(":irc.test.local 800 * 1 0 ANON 512 *\r\n");
        else
            peer.send(":irc.test.local 451 * :Connection not registered\r\n");
        peer.send(":irc.test.local 001 alice :Welcome to the net alice!~alice@127.0.0.1\r\n"
                  ":irc.test.local 005 alice PREFIX=(qaohv)~&@%+ CHANMODES=beI,k,l,imnpst "
                  "CHANTYPES=#& CASEMAPPING=rfc1459 NICKLEN=9 :are supported\r\n"
                  ":irc.test.local 376 alice :End of MOTD\r\n");
        if (!Spin([this] { return control->State() == ConnectionState::LoggedOn; }))
            Fail("the scripted welcome did not log the engine on");

        rooms[0] = control->RoomCollection().AddRoom(CVariant::Long(1), CVariant::String("k1"));
        rooms[1] = control->RoomCollection().AddRoom(CVariant::Long(1), CVariant::String("k2"));
        rooms[0].EnterRoom(CVariant::String("#t"), CVariant::String(""));
        rooms[1].EnterRoom(CVariant::String("&u"), CVariant::String(""));
        if (!peer.waitForLine("JOIN #t") || !peer.waitForLine("JOIN &u"))
            Fail("the engine did not ask to enter the rooms");
        peer.send(":alice!~alice@127.0.0.1 JOIN :#t\r\n"
                  ":irc.test.local 353 alice = #t :@alice bob +carol ~dave %erin &frank\r\n"
                  ":irc.test.local 366 alice #t :End of NAMES list\r\n"
                  ":alice!~alice@127.0.0.1 JOIN :&u\r\n"
                  ":irc.test.local 353 alice = &u :alice @bob\r\n"
                  ":irc.test.local 366 alice &u :End of NAMES list\r\n");
        if (ircx) {
            if (!peer.waitForLine("PROP #t") || !peer.waitForLine("PROP &u"))
                Fail("the engine did not ask for the rooms' properties");
            peer.send(":irc.test.local 818 alice #t LANGUAGE :English\r\n"
                      ":irc.test.local 819 alice #t :End of properties\r\n"
                      ":irc.test.local 819 alice &u :End of properties\r\n");
        } else {
            peer.send(":irc.test.local 324 alice #t +ntl 50\r\n"
                      ":irc.test.local 324 alice &u +s\r\n");
        }
        if (!Spin([this] { return log->matching("RoomStateChanged(").size() >= 2; }))
            Fail("the rooms were not entered");
        log->take();
    }

    void feed(const QByteArray& input) {
        // The input goes out on its own first, so a line without an end is seen open and can
        // run into the receive limit; the leading CR LF then ends it before the PING.
        peer.send(input);
        peer.flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // A token of its own per input, so a PONG an input asked for never passes for this one.
        const QByteArray token = kSyncToken + QByteArray::number(++syncs);
        peer.send("\r\nPING :" + token + "\r\n");
        const bool answered = Spin([&] {
            return peer.takeLine("PONG", token) || !peer.connected() ||
                   control->State() != ConnectionState::LoggedOn;
        });
        if (!answered)
            Fail("the engine stopped answering while logged on");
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
    Peer peer;
    bool ircx;
    quint64 syncs = 0;
    std::unique_ptr<CMsChatPr> control;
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
    // Now and then a fresh start anyway: the members and rooms inputs add would pile up.
    static unsigned inputs = 0;
    if (fresh || !session || !session->usable() || ++inputs % 1000 == 0) {
        session.reset();
        session = std::make_unique<Session>(ircx);
        session->logOnAndEnter();
    }
    session->feed(input);
    return 0;
}
