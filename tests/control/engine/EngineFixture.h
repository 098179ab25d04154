#pragma once

#include "support/ControlEventLog.h"
#include "support/QtPrinters.h"
#include "support/ScriptedLineServer.h"
#include "support/TempConfigHome.h"
#include "support/WaitFor.h"

#include "control/MsChatPr.h"
#include "control/irc/IrcSession.h"

#include <gtest/gtest.h>
#include <memory>

// The log's line for a change to `state`.
inline QString StateChanged(ConnectionState state) {
    return QStringLiteral("ConnectionStateChanged(%1)").arg(ToInt(state));
}

// A control connected to a scripted peer, with short timeouts and a clock the test steps.
class EngineFixture : public ::testing::Test {
protected:
    qint64 nowMs = 1000;

    CControlOptions Options() {
        CControlOptions options;
        options.floodBurst = 1000; // flood control has its own test
        options.floodIntervalMs = 2200;
        options.logOnTimeoutMs = 5000;
        options.motdFallbackMs = 300;
        options.quitLingerMs = 300;
        options.propertyWaitMs = 300;
        options.connectTimeoutMs = 5000;
        options.clock = [this] { return nowMs; };
        return options;
    }

    void Make(const CControlOptions& options) {
        control.reset(CMsChatPr::Create(nullptr, options));
        ASSERT_TRUE(control);
        log = std::make_unique<testsupport::ControlEventLog>(*control);
    }

    void SetUp() override {
        ASSERT_TRUE(peer.listen());
        Make(Options());
    }

    std::string Address() const { return "127.0.0.1:" + std::to_string(peer.port()); }

    // Connects and answers the opening lines with `welcome` (a plain server by default).
    void Connect(const std::string& nick = "alice", const std::string& password = {}) {
        control->ConnectAndLogOn(Address(), nick, CVariant::String("alice"),
                                 CVariant::String("Alice A"), CVariant::String(password));
        const qsizetype before = peer.received().size();
        ASSERT_TRUE(peer.waitForClient());
        ASSERT_TRUE(testsupport::WaitFor([&] {
            for (qsizetype i = before; i < peer.received().size(); ++i) {
                if (peer.received().at(i).startsWith("USER "))
                    return true;
            }
            return false;
        }));
    }

    // A full log-on on a plain IRC server without CAP: 001, 005, MOTD end.
    void LogOn(const QByteArray& isupport = "PREFIX=(qaohv)~&@%+ CHANMODES=beI,k,l,imnpst "
                                            "CHANTYPES=#& CASEMAPPING=rfc1459 NICKLEN=9") {
        Connect();
        peer.send(":irc.test.local 451 * :Connection not registered");
        peer.send(":irc.test.local 001 alice :Welcome to the net alice!~alice@127.0.0.1");
        peer.send(":irc.test.local 005 alice " + isupport + " :are supported");
        peer.send(":irc.test.local 376 alice :End of MOTD");
        ASSERT_TRUE(log->waitFor(StateChanged(ConnectionState::LoggedOn)));
        // The IRCX probe answers the welcome; let it arrive before the test looks at new lines.
        ASSERT_TRUE(peer.waitForLine("ISIRCX"));
        peer.takeNew();
        log->take();
    }

    // Enters a room with the given members listed by the server; returns its object.
    CRoomObject Enter(const QByteArray& room = "#t",
                      const QByteArray& names = "@alice bob +carol") {
        CRoomObject object = control->RoomCollection().AddRoom(
            CVariant::Long(1), CVariant::String(room.toStdString() + "2"));
        object.EnterRoom(CVariant::String(room.toStdString()), CVariant::String(""));
        EXPECT_TRUE(peer.waitForLine("JOIN " + room));
        peer.send(":alice!~alice@127.0.0.1 JOIN :" + room);
        peer.send(":irc.test.local 353 alice = " + room + " :" + names);
        peer.send(":irc.test.local 366 alice " + room + " :End of NAMES list");
        EXPECT_TRUE(log->waitForPrefix("MemberListEnd"));
        EXPECT_TRUE(peer.waitForLine("MODE " + room));
        peer.send(":irc.test.local 324 alice " + room + " +nt");
        EXPECT_TRUE(log->waitForPrefix("RoomPropertiesReceived(" + QString::fromLatin1(room)));
        peer.takeNew();
        log->take();
        return object;
    }

    // Sends server lines and returns the events they caused, once the client has handled them
    // all (peer.sync()), so that an event too many shows.
    QStringList Feed(const QList<QByteArray>& lines) {
        for (const QByteArray& line : lines)
            peer.send(line);
        EXPECT_TRUE(peer.sync());
        return log->take();
    }

    testsupport::TempConfigHome configHome;
    testsupport::ScriptedLineServer peer;
    std::unique_ptr<CMsChatPr> control;
    std::unique_ptr<testsupport::ControlEventLog> log;
};
