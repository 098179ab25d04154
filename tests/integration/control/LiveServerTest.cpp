/*
 * Runs the control against live ngircd and InspIRCd servers, each started inside its test under a
 * temporary configuration home. Each User pairs one control with a ControlEventLog attached at
 * creation, so every event it reports becomes a text line. A test drives the control through
 * User's helpers, clears the log with Forget before an action, and then Awaits a line prefix, so
 * the lines matched come from that action. The tests cover messages of every type, member and room
 * modes, room keys, listing, nickname collisions, TLS trust and SASL logon.
 */
#include "support/ControlEventLog.h"
#include "support/IrcServers.h"
#include "support/QtPrinters.h"
#include "support/TempConfigHome.h"
#include "support/WaitFor.h"

#include "chattypes/ChatModes.h"
#include "control/CertificateTrust.h"
#include "control/MsChatPr.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>
#include <memory>

namespace {

using testsupport::WaitFor;

// The log's line for a change to `state`.
QString StateChanged(ConnectionState state) {
    // The log writes a state as its integer value, so the expected line is built the same way and
    // compared as exact text.
    return QStringLiteral("ConnectionStateChanged(%1)").arg(ToInt(state));
}

// One user of the client: a control and everything it reported.
struct User {
    // The log is attached right after the control is created, so it records events from the
    // control's first call onward.
    explicit User(const CControlOptions& options = {}) {
        control.reset(CMsChatPr::Create(nullptr, options));
        log = std::make_unique<testsupport::ControlEventLog>(*control);
    }
    bool LogOn(const QString& server, const std::string& nick, const std::string& password = {}) {
        control->ConnectAndLogOn(server.toStdString(), nick, CVariant::String(nick),
                                 CVariant::String("Test " + nick), CVariant::String(password));
        // Answers false if LoggedOn is not logged within 15000 ms; callers assert on it and print
        // the log.
        return log->waitFor(StateChanged(ConnectionState::LoggedOn), 15000);
    }
    CRoomObject Enter(const std::string& room, const std::string& key = {}) {
        // The collection name gets a counter suffix while EnterRoom gets the real room name.
        // Because rooms starts at 1 and is pre-incremented, a User's first room object is named
        // "#talk2" and its second "#talk3".
        CRoomObject object = control->RoomCollection().AddRoom(
            CVariant::Long(1), CVariant::String(room + std::to_string(++rooms)));
        object.EnterRoom(CVariant::String(room), CVariant::String(key));
        return object;
    }
    // Waits for an event with this prefix and answers all of them seen so far.
    QStringList Await(const QString& prefix, int timeoutMs = 10000) {
        // WaitFor's result is ignored: on timeout the list comes back empty and the caller's check
        // fails. Lines logged before the last Forget with the same prefix are included too.
        WaitFor([&] { return !log->matching(prefix).isEmpty(); }, timeoutMs);
        return log->matching(prefix);
    }
    void Forget() { log->events.clear(); }

    std::unique_ptr<CMsChatPr> control;
    std::unique_ptr<testsupport::ControlEventLog> log;
    // Starts at 1, so the first suffix Enter uses is 2.
    int rooms = 1;
};

// Lets the nine room messages sent back to back in ConversationBetweenTwoUsers fall within one
// burst of 50.
CControlOptions Fast() {
    CControlOptions options;
    options.floodBurst = 50; // the tests send short bursts on purpose
    options.floodIntervalMs = 500;
    return options;
}

QString At(quint16 port, bool tls = false) {
    return QStringLiteral("127.0.0.1:%1%2").arg(tls ? "+" : "").arg(port);
}

class Ngircd : public ::testing::Test {
protected:
    testsupport::TempConfigHome home;
    testsupport::NgircdServer server;
};

TEST_F(Ngircd, ConversationBetweenTwoUsers) {
    PARLEVOX_START_IRC_SERVER(server);
    User alice(Fast()), bob(Fast());
    ASSERT_TRUE(alice.LogOn(At(server.port()), "alice"))
        << alice.log->events.join('\n').toStdString();
    ASSERT_TRUE(bob.LogOn(At(server.port()), "bob"));
    // ngircd reports protocol 0 here, and the control tells the user in a server text line that
    // IRCX is missing.
    EXPECT_EQ(alice.control->ServerProtocol(), 0);
    EXPECT_FALSE(alice.Await("ServerTextReceived(0, server does not support IRCX)").isEmpty());

    CRoomObject aliceRoom = alice.Enter("#talk");
    ASSERT_FALSE(alice.Await("RoomStateChanged(#talk, 2)").isEmpty());
    ASSERT_FALSE(alice.Await("MemberListEnd(#talk)").isEmpty());
    // The joiner's own entry carries Identity, while bob's list below gives alice without one.
    EXPECT_EQ(alice.log->matching("MemberJoined"),
              QStringList({"MemberJoined(#talk, alice, {Nickname=alice, Modes=9216, "
                           "Identity=~alice@127.0.0.1})"}));
    CRoomObject bobRoom = bob.Enter("#talk");
    ASSERT_FALSE(bob.Await("MemberListEnd(#talk)").isEmpty());
    EXPECT_EQ(bob.log->matching("MemberJoined"),
              QStringList(
                  {"MemberJoined(#talk, bob, {Nickname=bob, Modes=10240, Identity=~bob@127.0.0.1})",
                   "MemberJoined(#talk, alice, {Nickname=alice, Modes=9216})"}));
    ASSERT_FALSE(alice.Await("MemberJoined(#talk, bob").isEmpty());

    // Every message type crosses the real server and arrives as the type it was sent as.
    struct Row {
        std::int32_t type;
        std::string text;
        QString expected;
    };
    // Each expected type number is the flag the log shows: Say 0, Notice 1, Data 2, Thought 64,
    // Action 128, Sound 256, AwayNotice 512. The last row checks that non-ASCII text survives
    // unchanged.
    const std::vector<Row> rows = {
        {MessageType::Say, "hello there", "RoomMessageReceived(#talk, bob, 0, hello there)"},
        {MessageType::Notice, "hear ye", "RoomMessageReceived(#talk, bob, 1, hear ye)"},
        {MessageType::Action, "waves", "RoomMessageReceived(#talk, bob, 128, waves)"},
        {MessageType::Thought, "hmm", "RoomMessageReceived(#talk, bob, 64, hmm)"},
        {MessageType::Sound, "ding.wav ring",
         "RoomMessageReceived(#talk, bob, 256, ding.wav ring)"},
        {MessageType::AwayNotice, "AWAY : Gone Fishing",
         "RoomMessageReceived(#talk, bob, 512, AWAY : Gone Fishing)"},
        {MessageType::AwayNotice, "AWAY", "RoomMessageReceived(#talk, bob, 512, AWAY)"},
        {MessageType::Data, "x=1", "RoomMessageReceived(#talk, bob, 2, x=1)"},
        {MessageType::Say, "grüße €", "RoomMessageReceived(#talk, bob, 0, grüße €)"},
    };
    alice.Forget();
    for (const Row& row : rows)
        bobRoom.SendRoomMessage(row.type, CVariant::String(row.text));
    // Waits for at least as many lines as rows; the exact comparison after it then fails on a
    // missing, reordered or retyped message.
    WaitFor([&] {
        return alice.log->matching("RoomMessageReceived").size() >= qsizetype(rows.size());
    });
    QStringList expected;
    for (const Row& row : rows)
        expected << row.expected;
    EXPECT_EQ(alice.log->matching("RoomMessageReceived"), expected);

    // A message longer than one line arrives whole, in pieces, and ngircd keeps us.
    alice.Forget();
    // Each piece is four digits plus "é", five characters, so the loop stops after 240 pieces at
    // 1200 characters. That is 1440 bytes in UTF-8, too long for one IRC line.
    QString longText; // numbered pieces with a two-byte letter between, 1200 characters
    for (int i = 0; longText.size() < 1200; ++i)
        longText += QStringLiteral("%1é").arg(i, 4, 10, QLatin1Char('0'));
    bobRoom.SendRoomMessage(0, CVariant::String(longText.toStdString()));
    // section(", ", 3) keeps everything after the room, sender and type fields, and chopped(1)
    // drops the closing parenthesis. Joining the pieces in log order should rebuild the text
    // exactly.
    auto arrived = [&] {
        QString all;
        for (const QString& e : alice.log->matching("RoomMessageReceived(#talk, bob, 0, "))
            all += e.section(", ", 3).chopped(1);
        return all;
    };
    WaitFor([&] { return arrived().size() >= longText.size(); });
    EXPECT_EQ(arrived(), longText);
    // 1440 bytes cannot fit in two lines, so at least three pieces must have arrived.
    EXPECT_GE(alice.log->matching("RoomMessageReceived").size(), 3);
    // The sender stays logged on after the long send.
    EXPECT_EQ(bob.control->State(), ConnectionState::LoggedOn);

    // A whisper is a private message.
    alice.Forget();
    bob.control->SendPrivateMessage(0, CVariant::String("psst"), CVariant::StringArray({"alice"}));
    EXPECT_EQ(alice.Await("PrivateMessageReceived"),
              QStringList({"PrivateMessageReceived(bob, 0, psst)"}));

    // Modes: voice and host for bob, moderated room, topic.
    bob.Forget();
    aliceRoom.ChangeMemberProperty("Modes", CVariant::Long(MemberMode::Voice),
                                   CVariant::String("bob"));
    // Member modes go from 10240 to 6144 once voice is given.
    EXPECT_EQ(bob.Await("MemberPropertyChanged"),
              QStringList({"MemberPropertyChanged(#talk, bob, alice, Modes, &10240, &6144)"}));
    aliceRoom.ChangeRoomProperty("Modes",
                                 CVariant::Long(RoomMode::Moderated | RoomMode::TopicByHostOnly));
    EXPECT_FALSE(bob.Await("RoomPropertyChanged(#talk, alice, Modes").isEmpty());
    EXPECT_EQ(
        bob.log->matching("RoomPropertyChanged"),
        QStringList({"RoomPropertyChanged(#talk, alice, Modes, &0, &40)"})); // ngircd sets none
    aliceRoom.ChangeRoomProperty("Topic", CVariant::String("the topic"));
    EXPECT_FALSE(bob.Await("RoomPropertyChanged(#talk, alice, Topic, &, &the topic)").isEmpty());
    bob.Forget();
    bobRoom.ChangeRoomProperty("Topic", CVariant::String("mine"));
    // bob is not an operator, so his topic change comes back as a 482 room error carrying the
    // server's text.
    EXPECT_EQ(bob.Await("RoomError"),
              QStringList({"RoomError(#talk, 482, You are not channel operator)"}));

    // Nickname change seen by the other member.
    alice.Forget();
    bob.control->ChangeNickname("robert");
    // The other member sees the change under the old nickname, both as the member and as the one
    // who made it.
    EXPECT_EQ(alice.Await("MemberPropertyChanged"),
              QStringList({"MemberPropertyChanged(#talk, bob, bob, Nickname, &bob, &robert)"}));
    EXPECT_EQ(bob.Await("UserPropertyChanged(bob, Nickname"),
              QStringList({"UserPropertyChanged(bob, Nickname, &bob, &robert)"}));

    // Away.
    bob.Forget();
    bob.control->SetAway(1, CVariant::String("lunch"));
    // Going away sets 16 in the user's modes, from 0 to 16.
    EXPECT_EQ(bob.Await("UserPropertyChanged"),
              QStringList({"UserPropertyChanged(robert, Modes, &0, &16)"}));

    // Who is.
    alice.Forget();
    // The query uses the new nickname. The expected Modes=6160 is the voiced 6144 plus the away
    // 16.
    aliceRoom.QueryMemberProperty("Identity", CVariant::String("robert"));
    const QStringList whois = alice.Await("MemberPropertiesReceived");
    ASSERT_EQ(whois.size(), 1);
    EXPECT_TRUE(whois.first().contains("Identity=~bob@")) << whois.first().toStdString();
    EXPECT_TRUE(whois.first().contains("Modes=6160")) << whois.first().toStdString(); // away

    // Kick.
    alice.Forget();
    bob.Forget();
    aliceRoom.KickMember("robert", CVariant::String("enough"));
    // The kicked member's own room drops to state 0, and both sides log the same kick line.
    EXPECT_EQ(bob.Await("RoomStateChanged"), QStringList({"RoomStateChanged(#talk, 0)"}));
    EXPECT_EQ(bob.log->matching("MemberKicked"),
              QStringList({"MemberKicked(#talk, robert, alice, enough)"}));
    EXPECT_EQ(alice.Await("MemberKicked"),
              QStringList({"MemberKicked(#talk, robert, alice, enough)"}));

    // Invitation.
    bob.Forget();
    // Invites robert back after the kick, and bob's log shows the inviter's nickname.
    aliceRoom.InviteUser("robert");
    EXPECT_EQ(bob.Await("InvitationReceived"),
              QStringList({"InvitationReceived(#talk, {Nickname=alice})"}));

    // Leaving.
    alice.Forget();
    aliceRoom.LeaveRoom();
    EXPECT_EQ(alice.Await("RoomStateChanged"), QStringList({"RoomStateChanged(#talk, 0)"}));

    // The test ends with an explicit disconnect that must be reported as a state change.
    alice.control->Disconnect();
    EXPECT_FALSE(alice.Await(StateChanged(ConnectionState::Disconnected)).isEmpty());
}

TEST_F(Ngircd, RoomKeyAndListing) {
    PARLEVOX_START_IRC_SERVER(server);
    User alice(Fast()), bob(Fast());
    ASSERT_TRUE(alice.LogOn(At(server.port()), "alice"));
    ASSERT_TRUE(bob.LogOn(At(server.port()), "bob"));
    CRoomObject room = alice.Enter("#locked");
    // The key and topic are set only once the room's properties have arrived, that is, after alice
    // is in.
    ASSERT_FALSE(alice.Await("RoomPropertiesReceived(#locked").isEmpty());
    room.ChangeRoomProperty("Keyword", CVariant::String("sesame"));
    room.ChangeRoomProperty("Topic", CVariant::String("secret talk"));
    ASSERT_FALSE(alice.Await("RoomPropertyChanged(#locked, alice, Topic").isEmpty());

    // Without the key, bob's entry ends in state 0 with exactly one room error.
    CRoomObject refused = bob.Enter("#locked");
    EXPECT_FALSE(bob.Await("RoomStateChanged(#locked, 0)").isEmpty());
    const QStringList errors = bob.log->matching("RoomError");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith("RoomError(#locked, 3067, "))
        << errors.first().toStdString();
    bob.Forget();
    // This Enter makes a second room object with a new suffix; the refused one above stays in the
    // collection.
    CRoomObject entered = bob.Enter("#locked", "sesame");
    EXPECT_FALSE(bob.Await("RoomStateChanged(#locked, 2)").isEmpty());
    const QStringList properties = bob.Await("RoomPropertiesReceived(#locked");
    ASSERT_FALSE(properties.isEmpty());
    EXPECT_TRUE(properties.first().contains("Topic=secret talk"))
        << properties.first().toStdString();

    alice.Forget();
    alice.control->ListRooms(alice.control->NewItemBag());
    const QStringList rows = alice.Await("RoomPropertiesReceived(null, {Name=#locked");
    ASSERT_EQ(rows.size(), 1);
    // The count covers alice and bob, both inside the keyed room.
    EXPECT_TRUE(rows.first().contains("MemberCount=2")) << rows.first().toStdString();
}

TEST_F(Ngircd, NicknameInUseTakesAnAlternative) {
    PARLEVOX_START_IRC_SERVER(server);
    User first, second;
    ASSERT_TRUE(first.LogOn(At(server.port()), "carol"));
    ASSERT_TRUE(second.LogOn(At(server.port()), "carol"));
    // The second logon with a nickname already in use ends logged on as "carol_".
    EXPECT_EQ(second.control->Nickname(), "carol_");
}

// The refused attempt runs in an inner scope, so that User is destroyed before the trusted attempt
// starts with a fresh one.
TEST(NgircdTls, SelfSignedCertificateIsRefusedUnlessTrusted) {
    testsupport::TempConfigHome home;
    testsupport::NgircdServer server({.tls = true});
    PARLEVOX_START_IRC_SERVER(server);
    {
        User alice;
        alice.control->ConnectAndLogOn(At(server.tlsPort(), true).toStdString(), "alice", {}, {},
                                       {});
        const QStringList errors = alice.Await("ConnectionError");
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith("ConnectionError(10003, The secure connection to "
                                              "127.0.0.1 failed: "))
            << errors.first().toStdString();
        // The check accepts the TLS library's message with or without a hyphen in "self signed".
        EXPECT_TRUE(errors.first().contains("self signed") ||
                    errors.first().contains("self-signed"))
            << errors.first().toStdString();
        EXPECT_FALSE(alice.Await(StateChanged(ConnectionState::Disconnected)).isEmpty());
    }
    // Checked first, since first() is called on the list just below.
    ASSERT_FALSE(server.certificates().isEmpty());
    // The user's store (under the test's configuration folder) is the one the engine reads.
    ASSERT_TRUE(
        CCertificateTrust(CRegistryStore())
            .Trust("127.0.0.1", server.certificates().first().digest(QCryptographicHash::Sha256)));
    User alice;
    EXPECT_TRUE(alice.LogOn(At(server.tlsPort(), true), "alice"))
        << alice.log->events.join('\n').toStdString();
}

class Inspircd : public ::testing::Test {
protected:
    testsupport::TempConfigHome home;
};

TEST_F(Inspircd, CapabilitiesAndPrefixes) {
    testsupport::InspircdServer server;
    PARLEVOX_START_IRC_SERVER(server);
    User alice(Fast()), bob(Fast());
    ASSERT_TRUE(alice.LogOn(At(server.port()), "alice"));
    ASSERT_TRUE(bob.LogOn(At(server.port()), "bob"));
    // The server used here sends member lists with user and host and several prefixes per member;
    // the checks below rely on both.
    CRoomObject aliceRoom = alice.Enter("#ops");
    ASSERT_FALSE(alice.Await("MemberListEnd(#ops)").isEmpty());
    CRoomObject bobRoom = bob.Enter("#ops");
    ASSERT_FALSE(bob.Await("MemberListEnd(#ops)").isEmpty());
    // userhost-in-names gives identities with the listing.
    const QStringList members = bob.log->matching("MemberJoined");
    ASSERT_EQ(members.size(), 2);
    EXPECT_TRUE(members.at(0).startsWith(
        "MemberJoined(#ops, bob, {Nickname=bob, Modes=10240, Identity=bob@"))
        << members.at(0).toStdString();
    EXPECT_TRUE(members.at(1).startsWith("MemberJoined(#ops, alice, {Nickname=alice, Modes=9216"))
        << members.at(1).toStdString();
    ASSERT_FALSE(alice.Await("MemberJoined(#ops, bob").isEmpty());
    // Several prefixes at once (multi-prefix): host and voice.
    bob.Forget();
    aliceRoom.ChangeMemberProperty("Modes", CVariant::Long(MemberMode::Host | MemberMode::Voice),
                                   CVariant::String("bob"));
    // Host and voice given in one change arrive as a single event within 5000 ms.
    EXPECT_EQ(bob.Await("MemberPropertyChanged", 5000).size(), 1);
    // The server relays in order: once a later message reached bob, every mode line had.
    aliceRoom.SendRoomMessage(0, CVariant::String("fence"));
    ASSERT_FALSE(bob.Await("RoomMessageReceived(#ops, alice, 0, fence)").isEmpty());
    // Modes go from 10240 to 5120 with host and voice together.
    EXPECT_EQ(bob.log->matching("MemberPropertyChanged"),
              QStringList({"MemberPropertyChanged(#ops, bob, alice, Modes, &10240, &5120)"}));
    // Away notices from others (away-notify).
    alice.Forget();
    bob.control->SetAway(1, CVariant::String("out"));
    EXPECT_EQ(alice.Await("MemberPropertyChanged"),
              QStringList({"MemberPropertyChanged(#ops, bob, bob, Modes, &5120, &5136)"}));
    // Listing shows the room with its modes.
    alice.Forget();
    alice.control->ListRooms(alice.control->NewItemBag());
    const QStringList rows = alice.Await("RoomPropertiesReceived(null, {Name=#ops");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().contains("Modes=32")) << rows.first().toStdString();
}

TEST_F(Inspircd, SaslPlainWithServices) {
    // Services must run so that an account can be registered and SASL PLAIN checked against it.
    testsupport::InspircdServer server({.tls = false, .services = true});
    PARLEVOX_START_IRC_SERVER(server);
    QString error;
    // The account is registered before any logon; on failure the server's reason is written to
    // error and printed.
    ASSERT_TRUE(server.registerAccount("saslacct", "sesame1234", &error)) << error.toStdString();

    User good;
    ASSERT_TRUE(good.LogOn(At(server.port()), "saslacct", "sesame1234"))
        << good.log->events.join('\n').toStdString();
    EXPECT_TRUE(good.log->matching("ServerTextReceived(1, SASL authentication failed").isEmpty());
    EXPECT_FALSE(good.log->matching("ServerTextReceived(1, You are now logged in").isEmpty())
        << good.log->events.join('\n').toStdString();

    User bad;
    // A wrong password does not stop the logon, but it must log exactly one SASL failure line.
    ASSERT_TRUE(bad.LogOn(At(server.port()), "saslacct", "wrongpass"))
        << bad.log->events.join('\n').toStdString();
    EXPECT_EQ(bad.log->matching("ServerTextReceived(1, SASL authentication failed").size(), 1)
        << bad.log->events.join('\n').toStdString();
}

} // namespace
