// IRCv3 additions against a real InspIRCd: echo-message and server-time between two users, and a
// transport security policy that moves a plain log-on to TLS and is remembered for the host.
#include "support/ControlEventLog.h"
#include "support/IrcServers.h"
#include "support/QtPrinters.h"
#include "support/TempConfigHome.h"
#include "support/WaitFor.h"

#include "control/MsChatPr.h"
#include "control/StsPolicies.h"
#include "settings/RegistryStore.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <gtest/gtest.h>
#include <memory>

namespace {

using testsupport::WaitFor;

// Builds the exact event text the control event log records for a state change, for exact waits.
QString StateChanged(ConnectionState state) {
    return QStringLiteral("ConnectionStateChanged(%1)").arg(ToInt(state));
}

// One connected control with its event log, plus every room line it received with sender, text and
// server time.
struct User {
    explicit User(const CControlOptions& options) {
        control.reset(CMsChatPr::Create(nullptr, options));
        log = std::make_unique<testsupport::ControlEventLog>(*control);
        // The log is the connection's context object, so Qt drops this connection when the log is
        // destroyed. The time is stored empty when it does not arrive as a string.
        QObject::connect(
            control.get(), &CMsChatPr::RoomMessageReceived, log.get(),
            [this](const CRoomObject&, const std::string& from, std::int32_t, const CVariant& text,
                   const CVariant& time, const CVariant&) {
                heard.push_back({from, text.ToString(), time.IsString() ? time.ToString() : ""});
            });
    }
    // Returns whether the LoggedOn event arrived within 15 s.
    bool LogOn(const QString& server, const std::string& nick) {
        control->ConnectAndLogOn(server.toStdString(), nick, CVariant::String(nick),
                                 CVariant::String("Test " + nick), CVariant::String(""));
        return log->waitFor(StateChanged(ConnectionState::LoggedOn), 15000);
    }
    // The room object is returned even if the member-list end did not arrive within 10 s; that
    // failure is only recorded as an expectation failure.
    CRoomObject Enter(const std::string& room) {
        CRoomObject object =
            control->RoomCollection().AddRoom(CVariant::Long(1), CVariant::String(room + "1"));
        object.EnterRoom(CVariant::String(room), CVariant::String(""));
        EXPECT_TRUE(log->waitForPrefix(
            QStringLiteral("MemberListEnd(%1)").arg(QString::fromStdString(room)), 10000));
        return object;
    }
    struct Heard {
        std::string from;
        std::string text;
        std::string time;
    };
    std::unique_ptr<CMsChatPr> control;
    std::unique_ptr<testsupport::ControlEventLog> log;
    std::vector<Heard> heard;
};

// Options with a flood burst of 50 and an interval of 500 ms, used by every user here.
CControlOptions Fast() {
    CControlOptions options;
    options.floodBurst = 50;
    options.floodIntervalMs = 500;
    return options;
}

TEST(Ircv3OnInspircd, EchoedOwnLinesShowOnceAndLinesCarryTheServersTime) {
    testsupport::TempConfigHome home;
    testsupport::InspircdServer server;
    PARLEVOX_START_IRC_SERVER(server);
    const QString address = QStringLiteral("127.0.0.1:%1").arg(server.port());
    User alice(Fast()), bob(Fast());
    ASSERT_TRUE(alice.LogOn(address, "alice")) << alice.log->events.join('\n').toStdString();
    ASSERT_TRUE(bob.LogOn(address, "bob"));
    CRoomObject aliceRoom = alice.Enter("#v3");
    CRoomObject bobRoom = bob.Enter("#v3");

    // Taken in whole seconds before sending, as the lower bound for the server times checked
    // below.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    aliceRoom.SendRoomMessage(0, CVariant::String("first"));
    aliceRoom.SendRoomMessage(128, CVariant::String("waves"));
    ASSERT_TRUE(WaitFor([&] { return bob.heard.size() >= 2; }, 10000));
    // Bob's answer comes after alice's echoes on her connection: by then they were handled.
    bobRoom.SendRoomMessage(0, CVariant::String("reply"));
    ASSERT_TRUE(WaitFor([&] { return !alice.heard.empty(); }, 10000));
    // A fixed 300 ms pause, so a late duplicate of alice's own lines would arrive before the
    // counts are checked.
    WaitFor([] { return false; }, 300);

    // Alice's two lines echo back to her; she hears only bob's reply.
    ASSERT_EQ(alice.heard.size(), 1u)
        << "no own line came back as someone's: " << alice.heard.front().from;
    EXPECT_EQ(alice.heard[0].from, "bob");
    EXPECT_EQ(alice.heard[0].text, "reply");
    ASSERT_EQ(bob.heard.size(), 2u);
    EXPECT_EQ(bob.heard[0].text, "first");
    EXPECT_EQ(bob.heard[1].text, "waves");
    // Each time must parse as ISO with milliseconds and fall within one second of the sending
    // window, which absorbs rounding to whole seconds.
    for (const auto& line : {alice.heard[0], bob.heard[0]}) {
        const QDateTime time =
            QDateTime::fromString(QString::fromStdString(line.time), Qt::ISODateWithMs);
        ASSERT_TRUE(time.isValid()) << line.time;
        EXPECT_GE(time.toSecsSinceEpoch(), before - 1);
        EXPECT_LE(time.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch() + 1);
    }
}

TEST(Ircv3OnInspircd, APolicyMovesAPlainLogOnToTlsAndIsRememberedForTheHost) {
    testsupport::TempConfigHome home;
    // The server offers TLS; the policy's {tlsPort} placeholder is filled with its TLS port, and
    // the policy lasts 600 s.
    testsupport::InspircdServer server({.tls = true, .services = false});
    server.setExtraConfig(QStringLiteral("<module name=\"ircv3_sts\">\n"
                                         "<sts host=\"*\" port=\"{tlsPort}\" duration=\"600\">\n"));
    PARLEVOX_START_IRC_SERVER(server);
    CControlOptions options = Fast();
    // The test server's certificate is its own; the client accepts exactly that one.
    const QByteArray fingerprint =
        server.certificates().value(0).digest(QCryptographicHash::Sha256);
    options.trustsCertificate = [fingerprint](const QString&, const QByteArray& sha256) {
        return sha256 == fingerprint;
    };
    const QString plain = QStringLiteral("localhost:%1").arg(server.port());
    // Reads the same stored policies the controls write, so the test can see what was remembered.
    const CStsPolicies policies{CRegistryStore()};

    User first(options);
    ASSERT_TRUE(first.LogOn(plain, "alice")) << first.log->events.join('\n').toStdString();
    EXPECT_FALSE(first.log->matching("ServerTextReceived(1, localhost asks for a secure").isEmpty())
        << first.log->events.join('\n').toStdString();
    // Over TLS the policy was given again, with its duration: it is kept for the host.
    EXPECT_EQ(policies.PortFor("localhost", QDateTime::currentSecsSinceEpoch()), server.tlsPort());
    first.control->Disconnect();
    ASSERT_TRUE(first.log->waitFor(StateChanged(ConnectionState::Disconnected)));

    User second(options);
    ASSERT_TRUE(second.LogOn(plain, "bob"));
    // A new control with the same plain address goes to TLS from the stored policy, and reports
    // "asked" rather than "asks".
    EXPECT_FALSE(
        second.log->matching("ServerTextReceived(1, localhost asked for secure").isEmpty());

    // Never back to plain text: a certificate that is not trusted fails the log-on.
    CControlOptions distrust = Fast();
    // Rejects every certificate, so the TLS connection the policy forces cannot succeed.
    distrust.trustsCertificate = [](const QString&, const QByteArray&) { return false; };
    User third(distrust);
    third.control->ConnectAndLogOn(plain.toStdString(), "carol", CVariant::String("carol"),
                                   CVariant::String("Carol"), CVariant::String(""));
    // The log on ends in a connection error. The last check shows it never fell back to plain text
    // and reached LoggedOn.
    ASSERT_TRUE(third.log->waitForPrefix("ConnectionError(", 10000));
    EXPECT_FALSE(third.log->matching("ConnectionError(10003").isEmpty())
        << third.log->events.join('\n').toStdString();
    EXPECT_TRUE(third.log->matching(StateChanged(ConnectionState::LoggedOn)).isEmpty());
}

} // namespace
