// IRCv3 additions against a scripted peer: echo-message (an own line is reported once, an echo
// of something we did not send is shown), server-time on the events, and the transport security
// policy (followed once from plain text, remembered from TLS, never downgraded).
#include "EngineFixture.h"

#include "control/StsPolicies.h"
#include "settings/RegistryStore.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

using testsupport::WaitFor;

class Ircv3Test : public EngineFixture {
protected:
    // Logs on through a CAP negotiation where the server offers `offered` and the client asks
    // for exactly `asked`, which the server grants.
    void LogOnWith(const QByteArray& offered, const QByteArray& asked) {
        Connect();
        peer.send(":srv CAP * LS :" + offered);
        ASSERT_TRUE(peer.waitForLine("CAP REQ :" + asked));
        peer.send(":srv CAP alice ACK :" + asked);
        ASSERT_TRUE(peer.waitForLine("CAP END"));
        peer.send(":irc.test.local 001 alice :Welcome alice!~alice@127.0.0.1");
        peer.send(":irc.test.local 376 alice :End of MOTD");
        ASSERT_TRUE(log->waitFor(StateChanged(ConnectionState::LoggedOn)));
        ASSERT_TRUE(peer.waitForLine("ISIRCX"));
        peer.takeNew();
        log->take();
    }
};

TEST_F(Ircv3Test, OwnLinesEchoedAreReportedOnceAndCarryNoDuplicate) {
    LogOnWith("echo-message account-notify server-time draft/other",
              "server-time account-notify echo-message");
    CRoomObject room = Enter();
    room.SendRoomMessage(0, CVariant::String("hello all"));
    room.SendRoomMessage(128, CVariant::String("waves"));
    ASSERT_TRUE(peer.waitForLine("PRIVMSG #t :\x01"
                                 "ACTION waves\x01"));
    EXPECT_EQ(Feed({"@time=2026-03-14T10:00:00.000Z :alice!~alice@127.0.0.1 PRIVMSG #t :hello all",
                    ":alice!~alice@127.0.0.1 PRIVMSG #t :\x01"
                    "ACTION waves\x01",
                    // The same text again was not sent again: another client of ours said it.
                    ":alice!~alice@127.0.0.1 PRIVMSG #t :hello all",
                    // account-notify: an account change is nothing the control reports.
                    ":bob!b@h ACCOUNT bobs-account", ":bob!b@h PRIVMSG #t :hello all"}),
              QStringList({"RoomMessageReceived(#t, alice, 0, hello all)",
                           "RoomMessageReceived(#t, bob, 0, hello all)"}));
    // The answer to a CTCP query comes back too, and is nothing to show.
    peer.send(":bob!b@h PRIVMSG alice :\x01VERSION\x01");
    ASSERT_TRUE(peer.waitForLine("NOTICE bob :\x01VERSION Parlevox 3.0\x01"));
    EXPECT_EQ(Feed({":alice!~alice@127.0.0.1 NOTICE bob :\x01VERSION Parlevox 3.0\x01"}),
              QStringList());
}

TEST_F(Ircv3Test, ServerTimeTravelsWithTheMessage) {
    LogOnWith("server-time", "server-time");
    Enter();
    std::vector<std::string> times;
    QObject::connect(control.get(), &CMsChatPr::RoomMessageReceived, log.get(),
                     [&](const CRoomObject&, const std::string&, std::int32_t, const CVariant&,
                         const CVariant& time, const CVariant&) {
                         times.push_back(time.IsString() ? time.ToString() : "-");
                     });
    QObject::connect(control.get(), &CMsChatPr::PrivateMessageReceived, log.get(),
                     [&](const std::string&, std::int32_t, const CVariant&, const CVariant& time) {
                         times.push_back(time.IsString() ? time.ToString() : "-");
                     });
    Feed({"@time=2026-03-14T10:00:00.123Z :bob!b@h PRIVMSG #t :early",
          ":bob!b@h PRIVMSG #t :untimed",
          "@time=2026-03-14T10:00:01.000Z :bob!b@h PRIVMSG alice :psst"});
    EXPECT_EQ(times, (std::vector<std::string>{"2026-03-14T10:00:00.123Z", "-",
                                               "2026-03-14T10:00:01.000Z"}));
}

// A listener that only notes whether a TLS handshake starts on it (a ClientHello begins with the
// TLS handshake record type, 0x16).
class HelloCatcher : public QObject {
public:
    HelloCatcher() {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                helloSeen = helloSeen || socket->readAll().startsWith('\x16');
                socket->abort();
            });
        });
    }
    quint16 port() const { return server.serverPort(); }
    bool helloSeen = false;

private:
    QTcpServer server;
};

TEST_F(Ircv3Test, PlainPolicyIsFollowedToItsPortOnceAndNeverKept) {
    HelloCatcher secure;
    Connect();
    peer.send(":srv CAP * LS :multi-prefix sts=port=" + QByteArray::number(secure.port()) +
              ",duration=300");
    ASSERT_TRUE(WaitFor([&] { return secure.helloSeen; }));
    // No capability was asked for on the plain connection, which is dropped.
    EXPECT_TRUE(peer.waitForClientGone());
    for (const QByteArray& line : peer.takeNew())
        EXPECT_FALSE(line.startsWith("CAP REQ")) << line.toStdString();
    // The secure port does not speak TLS: the log-on fails instead of going back to plain text.
    ASSERT_TRUE(log->waitForPrefix("ConnectionError("));
    EXPECT_TRUE(WaitFor([&] { return control->State() == ConnectionState::Disconnected; }));
    EXPECT_FALSE(CStsPolicies(CRegistryStore()).PortFor("127.0.0.1", 0))
        << "plain text is not kept";
}

TEST_F(Ircv3Test, AStoredPolicyUpgradesAPlainConnectionUntilItExpires) {
    HelloCatcher secure;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const CStsPolicies policies{CRegistryStore()};
    struct Row {
        qint64 duration;
        bool upgraded;
    };
    for (const Row row : {Row{300, true}, Row{0, false}}) {
        ASSERT_TRUE(policies.Remember("127.0.0.1", secure.port(), 300, now));
        if (row.duration == 0)
            policies.Remember("127.0.0.1", secure.port(), 0, now); // a policy of 0 ends it
        secure.helloSeen = false;
        control->ConnectAndLogOn(Address(), "alice", CVariant::String("alice"),
                                 CVariant::String("Alice A"), CVariant::String(""));
        EXPECT_EQ(WaitFor([&] { return secure.helloSeen; }, row.upgraded ? 5000 : 500),
                  row.upgraded);
        EXPECT_EQ(peer.waitForClient(row.upgraded ? 300 : 5000), !row.upgraded);
        control->CancelLogOn();
        ASSERT_TRUE(WaitFor([&] { return control->State() == ConnectionState::Disconnected; }));
        peer.closeClient();
    }
    EXPECT_FALSE(policies.PortFor("127.0.0.1", now));
    ASSERT_TRUE(policies.Remember("127.0.0.1", secure.port(), 300, now));
    EXPECT_EQ(policies.PortFor("127.0.0.1", now + 299), secure.port());
    EXPECT_FALSE(policies.PortFor("127.0.0.1", now + 300)) << "expired";
}

TEST(StsPolicyValue, KeysOfTheCapabilityValue) {
    EXPECT_EQ(CStsPolicies::ValueOf("port=6697,duration=300", "port"), 6697);
    EXPECT_EQ(CStsPolicies::ValueOf("port=6697,duration=300", "duration"), 300);
    EXPECT_EQ(CStsPolicies::ValueOf("duration=300,preload", "port"), -1);
    EXPECT_EQ(CStsPolicies::ValueOf("port=-5", "port"), -1);
    EXPECT_EQ(CStsPolicies::ValueOf("port=abc", "port"), -1);
}

} // namespace
