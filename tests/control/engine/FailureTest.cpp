/*
 * Drives the control into each way a connection can end: a refused connection, log-on values it
 * refuses, a server close or ERROR line, an unanswered ping, an endless line, a log-on timeout,
 * and a failed TLS handshake. For each one, the test checks the exact closing sequence:
 * ConnectionError, Disconnecting, any rooms dropping to state 0, then Disconnected. Further tests
 * check that a big burst ending the connection is handled in full, that answered pings and
 * malformed lines leave the session logged on, and that a handler may disconnect from inside a
 * nested event loop.
 */
#include "EngineFixture.h"

#include "control/ControlErrors.h"

#include <QTcpServer>

#include <algorithm>

namespace {

// Ending() waits for Disconnected, so every test that calls it also requires that the connection
// really ends.
class Failure : public EngineFixture {
protected:
    // The events from the first ConnectionError on, once the state is back to 0.
    QStringList Ending() {
        EXPECT_TRUE(log->waitFor(StateChanged(ConnectionState::Disconnected), 5000));
        QStringList events = log->take();
        // The filter's value(0) is empty when no ConnectionError was raised, so indexOf gives -1
        // and the whole list is returned, which makes the mismatch show every event.
        const qsizetype first = events.indexOf(events.filter("ConnectionError").value(0));
        return first < 0 ? events : events.mid(first);
    }
};

TEST_F(Failure, RefusedConnection) {
    // Takes a free local port and then closes it, so that nothing listens there when the control
    // connects.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    control->ConnectAndLogOn("127.0.0.1:" + std::to_string(port), "alice", {}, {}, {});
    EXPECT_EQ(Ending(), QStringList({QStringLiteral("ConnectionError(10002, The server 127.0.0.1 "
                                                    "refused the connection on port %1.)")
                                         .arg(port),
                                     StateChanged(ConnectionState::Disconnecting),
                                     StateChanged(ConnectionState::Disconnected)}));
}

// Log-on values that could not go on the wire as they are: each is refused before connecting,
// with a message naming the field that is wrong, and nothing is sent.
TEST_F(Failure, UnusableLogOnValuesAreRefusedByName) {
    struct Case {
        std::string server, nickname, userName, password;
        QString error;
    };
    // Each value holds a space, a line break or a bad port. The nickname case is reported with the
    // IRC numeric 432.
    const Case cases[] = {
        {"irc.example:notaport", "alice", "", "",
         "ConnectionError(10009, \"irc.example:notaport\" is not a server name.)"},
        {"127.0.0.1:1", "a b", "", "",
         "ConnectionError(432, \"a b\" cannot be used as a nickname.)"},
        {"127.0.0.1:1", "alice", "al ice", "",
         "ConnectionError(10102, \"al ice\" cannot be used as a user name.)"},
        {"127.0.0.1:1", "alice", "", "pass\r\nQUIT",
         "ConnectionError(10102, A password cannot hold line breaks or NUL characters.)"},
    };
    // The same control serves every case, and each Ending() waits for Disconnected before the next
    // connection begins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        control->ConnectAndLogOn(c.server, c.nickname, CVariant::String(c.userName), {},
                                 CVariant::String(c.password));
        EXPECT_EQ(Ending(), QStringList({c.error, StateChanged(ConnectionState::Disconnecting),
                                         StateChanged(ConnectionState::Disconnected)}));
    }
}

TEST_F(Failure, ClosedByTheServerLeavesEveryRoom) {
    LogOn();
    CRoomObject room = Enter("#t");
    peer.closeClient();
    // Rooms drop to state 0 between Disconnecting and Disconnected.
    EXPECT_EQ(Ending(),
              QStringList({"ConnectionError(10004, The server closed the connection.)",
                           StateChanged(ConnectionState::Disconnecting), "RoomStateChanged(#t, 0)",
                           StateChanged(ConnectionState::Disconnected)}));
    EXPECT_EQ(room.RoomState(), 0);
    // The server protocol falls to 0 once the connection has ended.
    EXPECT_EQ(control->ServerProtocol(), 0);
}

TEST_F(Failure, ErrorLineFromTheServer) {
    LogOn();
    peer.send("ERROR :Closing Link: 127.0.0.1 (Excess Flood)");
    EXPECT_EQ(Ending(),
              QStringList({"ConnectionError(10004, Closing Link: 127.0.0.1 (Excess Flood))",
                           StateChanged(ConnectionState::Disconnecting),
                           StateChanged(ConnectionState::Disconnected)}));
}

// The client reads a burst a piece at a time; every line arrives, in order, before the ERROR
// that ends it.
// A burst ended by ERROR, or by the server closing right after it: every line is handled, in
// order, before the connection's end is reported.
TEST_F(Failure, EveryLineOfABigBurstArrivesBeforeTheEnd) {
    // A null ending means that the server closes the connection right after the burst instead of
    // sending ERROR.
    const struct {
        const char* ending;
        const char* error;
    } cases[] = {
        {"ERROR :Closing Link: bye", "ConnectionError(10004, Closing Link: bye)"},
        {nullptr, "ConnectionError(10004, The server closed the connection.)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // Each case builds a new control and log, so the second case does not see the first case's
        // state or events.
        Make(Options());
        LogOn();
        Enter("#t");
        log->take();
        constexpr int kLines = 20000; // about 1.7 MB
        QByteArray burst;
        for (int i = 0; i < kLines; ++i)
            burst += ":bob!b@h PRIVMSG #t :" + QByteArray::number(i) + QByteArray(70, 'x') + "\r\n";
        if (c.ending)
            burst += QByteArray(c.ending) + "\r\n";
        peer.sendRaw(burst);
        if (!c.ending)
            peer.closeClient();
        ASSERT_TRUE(log->waitFor(StateChanged(ConnectionState::Disconnected), 30000));
        const QStringList events = log->take();
        // Only bob's messages are counted; the other events around the ending are ignored here.
        const QStringList messages = events.filter("RoomMessageReceived(#t, bob, 0, ");
        ASSERT_EQ(messages.size(), kLines);
        EXPECT_TRUE(messages.last().startsWith(
            QStringLiteral("RoomMessageReceived(#t, bob, 0, %1x").arg(kLines - 1)));
        EXPECT_EQ(events.filter("ConnectionError").value(0), c.error);
        // The next case connects again: the peer must be done with this connection first.
        ASSERT_TRUE(peer.waitForClientGone(10000));
    }
}

// After 200 ms idle the client sends a PING; an answer that is still missing 300 ms later ends the
// connection with 10005.
TEST_F(Failure, SilentServerTimesOutAfterAPing) {
    CControlOptions options = Options();
    options.pingIdleMs = 200;
    options.pingTimeoutMs = 300;
    Make(options);
    LogOn();
    EXPECT_TRUE(
        peer.waitForLineMatching([](const QByteArray& l) { return l.startsWith("PING :"); }));
    const QStringList ending = Ending();
    ASSERT_FALSE(ending.isEmpty());
    EXPECT_TRUE(ending.first().startsWith("ConnectionError(10005, The server has not answered"))
        << ending.first().toStdString();
}

TEST_F(Failure, AnsweredPingKeepsTheConnection) {
    CControlOptions options = Options();
    options.pingIdleMs = 150;
    options.pingTimeoutMs = 300;
    Make(options);
    // Answers each PING with a PONG echoing its token: mid(5) drops the "PING " in front.
    peer.setResponder([this](const QByteArray& line) {
        if (line.startsWith("PING "))
            peer.send(":irc.test.local PONG irc.test.local " + line.mid(5));
    });
    LogOn();
    // Four answered keep-alive pings span more than the idle and answer time together, so an
    // unanswered one would have ended the connection by then.
    auto pings = [this] {
        return std::count_if(peer.received().begin(), peer.received().end(),
                             [](const QByteArray& l) { return l.startsWith("PING "); });
    };
    ASSERT_TRUE(testsupport::WaitFor([&] { return pings() >= 4; }, 5000));
    // Syncing before the checks gives a pending timeout the chance to show up.
    ASSERT_TRUE(peer.sync());
    EXPECT_EQ(control->State(), ConnectionState::LoggedOn);
    EXPECT_TRUE(log->matching("ConnectionError").isEmpty());
}

TEST_F(Failure, EndlessLineIsCutOff) {
    CControlOptions options = Options();
    options.maxLineBytes = 1024;
    Make(options);
    LogOn();
    // The line has no terminator, so it can only end by growing past the 1024-byte limit.
    peer.sendRaw(":bob!b@h PRIVMSG #t :" + QByteArray(4000, 'x'));
    EXPECT_EQ(Ending(),
              QStringList({"ConnectionError(10006, The server sent a line longer than 1024 bytes.)",
                           StateChanged(ConnectionState::Disconnecting),
                           StateChanged(ConnectionState::Disconnected)}));
}

TEST_F(Failure, LogOnTimeOut) {
    CControlOptions options = Options();
    options.logOnTimeoutMs = 300;
    Make(options);
    // Connect sends the log-on lines, but the server never answers them, so the 300 ms log-on
    // timeout runs out.
    Connect();
    EXPECT_EQ(Ending(),
              QStringList({"ConnectionError(10007, The server did not accept the log-on in time.)",
                           StateChanged(ConnectionState::Disconnecting),
                           StateChanged(ConnectionState::Disconnected)}));
    // After the timeout the client still sends QUIT before it closes.
    EXPECT_TRUE(peer.waitForLine("QUIT"));
}

TEST_F(Failure, TlsHandshakeWithAPlainServer) {
    // The "+" before the port asks for TLS, and the peer then answers the TLS greeting in plain
    // text.
    control->ConnectAndLogOn("127.0.0.1:+" + std::to_string(peer.port()), "alice", {}, {}, {});
    // The peer answers the TLS greeting in plain text.
    ASSERT_TRUE(peer.waitForClient());
    peer.sendRaw("NOTICE * :this is not TLS\r\n");
    const QStringList ending = Ending();
    ASSERT_FALSE(ending.isEmpty());
    EXPECT_TRUE(ending.first().startsWith(
        "ConnectionError(10003, The secure connection to 127.0.0.1 failed"))
        << ending.first().toStdString();
}

TEST_F(Failure, MalformedLinesChangeNothing) {
    LogOn();
    Enter("#t");
    // Each line lacks a needed parameter or holds bytes that do not parse. None may raise an
    // error, drop the room, or produce a private message with an empty sender.
    const QList<QByteArray> malformed = {"",
                                         "   ",
                                         ":",
                                         ":only.a.source",
                                         "@tag",
                                         "JOIN",
                                         ":x!y@z JOIN",
                                         "PART",
                                         ":x!y@z KICK #t",
                                         ":x!y@z KICK",
                                         "MODE",
                                         ":x!y@z MODE #t +o",
                                         ":x!y@z MODE #t +l",
                                         ":x!y@z MODE #t +k",
                                         "NICK",
                                         ":x!y@z NICK",
                                         "PRIVMSG",
                                         ":x!y@z PRIVMSG #t",
                                         "NOTICE",
                                         "TOPIC",
                                         "INVITE",
                                         ":srv 353",
                                         ":srv 353 alice",
                                         ":srv 353 alice = #t",
                                         ":srv 366",
                                         ":srv 322",
                                         ":srv 322 alice",
                                         ":srv 324",
                                         ":srv 324 alice #t",
                                         ":srv 311",
                                         ":srv 318",
                                         ":srv 812",
                                         ":srv 818",
                                         ":srv 819",
                                         ":srv 001",
                                         ":srv 005",
                                         ":srv 475",
                                         ":srv 401",
                                         ":srv 301",
                                         ":srv 301 alice",
                                         "CAP",
                                         "CAP * LS",
                                         "CAP * ACK",
                                         "AUTHENTICATE",
                                         ":srv 800",
                                         "PROP",
                                         "WHISPER",
                                         "DATA",
                                         ":x!y@z DATA #t",
                                         "TAGMSG",
                                         "@+parlevox/data TAGMSG",
                                         ":x!y@z PRIVMSG #t :\x01",
                                         ":x!y@z PRIVMSG alice :\x01\x01",
                                         "\xff\xfe\x00 garbage",
                                         ":x!y@z AWAY",
                                         "CHGHOST",
                                         "PING",
                                         "REDIRECT",
                                         "ERROR_NOT",
                                         QByteArray(600, ' ')};
    for (const QByteArray& line : malformed)
        peer.send(line);
    // Serves as a marker: its event shows that every malformed line before it has been handled.
    peer.send(":bob!b@h PRIVMSG #t :still here");
    ASSERT_TRUE(log->waitFor("RoomMessageReceived(#t, bob, 0, still here)"));
    EXPECT_EQ(control->State(), ConnectionState::LoggedOn);
    EXPECT_TRUE(log->matching("ConnectionError").isEmpty());
    EXPECT_TRUE(log->matching("RoomStateChanged").isEmpty());
    EXPECT_TRUE(log->matching("PrivateMessageReceived(,").isEmpty())
        << log->matching("PrivateMessageReceived").join("; ").toStdString();
    // A REDIRECT without a server must not be reported as a redirect.
    EXPECT_TRUE(log->events.filter("redirects").isEmpty()) << "a redirect names no server";
}

TEST_F(Failure, AHandlerMayDisconnectWhileEventsArrive) {
    LogOn();
    Enter("#t");
    // Each message makes the handler run a nested event loop, as a modal dialog does.
    int nested = 0;
    QObject::connect(control.get(), &CMsChatPr::RoomMessageReceived, control.get(),
                     [&](const CRoomObject&, const std::string& from, std::int32_t, const CVariant&,
                         const CVariant&, const CVariant&) {
                         // Only the first call nests: it waits until all three messages have been
                         // delivered inside its own wait, then disconnects.
                         if (from == "bob" && nested++ == 0) {
                             testsupport::WaitFor([&] { return nested >= 3; }, 2000);
                             control->Disconnect();
                         }
                     });
    peer.send(":bob!b@h PRIVMSG #t :one");
    peer.send(":bob!b@h PRIVMSG #t :two");
    peer.send(":bob!b@h PRIVMSG #t :three");
    ASSERT_TRUE(log->waitFor(StateChanged(ConnectionState::Disconnected), 3000));
    // nested reaches 3 only if the second and third messages arrived while the first handler was
    // still waiting.
    EXPECT_EQ(nested, 3); // the later messages arrived while the first handler waited
    // Each message is raised once, in order, even though the disconnect happens in the middle of
    // handling them.
    EXPECT_EQ(
        log->matching("RoomMessageReceived"),
        QStringList({"RoomMessageReceived(#t, bob, 0, one)", "RoomMessageReceived(#t, bob, 0, two)",
                     "RoomMessageReceived(#t, bob, 0, three)"}));
}

} // namespace
