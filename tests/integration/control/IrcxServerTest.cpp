#include "support/ControlEventLog.h"
#include "support/OphionServer.h"
#include "support/QtPrinters.h"
#include "support/RawIrcClient.h"
#include "support/TempConfigHome.h"
#include "support/WaitFor.h"

#include "chattypes/ChatModes.h"
#include "control/MsChatPr.h"

#include <gtest/gtest.h>
#include <memory>
#include <utility>

// The control against a real IRCX server (ophion): every IRCX path a user meets.

namespace {

using testsupport::WaitFor;

constexpr std::int32_t ownerBits = 9472; // owner, host, not ignored
constexpr std::int32_t hostBits = 9216;
constexpr std::int32_t memberBits = 10240;

struct User {
    User() {
        CControlOptions options;
        options.floodBurst = 50;
        options.floodIntervalMs = 500;
        control.reset(CMsChatPr::Create(nullptr, options));
        log = std::make_unique<testsupport::ControlEventLog>(*control);
    }
    bool LogOn(quint16 port, const std::string& nick, const std::string& password = {}) {
        control->ConnectAndLogOn("127.0.0.1:" + std::to_string(port), nick, CVariant::String(nick),
                                 CVariant::String("Test " + nick), CVariant::String(password));
        return log->waitFor(
            QStringLiteral("ConnectionStateChanged(%1)").arg(ToInt(ConnectionState::LoggedOn)),
            15000);
    }
    CRoomObject Enter(const std::string& room, const std::string& key = {}) {
        ++rooms;
        CRoomObject object = control->RoomCollection().AddRoom(
            CVariant::Long(1), CVariant::String(room + std::to_string(rooms)));
        object.EnterRoom(CVariant::String(room), CVariant::String(key));
        return object;
    }
    // Waits for an event with this prefix and answers all of them seen so far.
    QStringList Await(const QString& prefix, int timeoutMs = 10000) {
        WaitFor([&] { return !log->matching(prefix).isEmpty(); }, timeoutMs);
        return log->matching(prefix);
    }
    // Enters and waits until the room counts as entered.
    CRoomObject EnterAndWait(const std::string& room, const std::string& key = {}) {
        CRoomObject object = Enter(room, key);
        EXPECT_FALSE(Await(QStringLiteral("RoomStateChanged(%1, 2)").arg(room.c_str())).isEmpty())
            << All();
        EXPECT_FALSE(Await(QStringLiteral("MemberListEnd(%1)").arg(room.c_str())).isEmpty());
        return object;
    }
    std::string All() const { return log->events.join('\n').toStdString(); }
    void Forget() { log->events.clear(); }

    std::unique_ptr<CMsChatPr> control;
    std::unique_ptr<testsupport::ControlEventLog> log;
    int rooms = 0;
};

QString Joined(const char* room, const char* nick, std::int32_t bits) {
    return QStringLiteral("MemberJoined(%1, %2, {Nickname=%2, Modes=%3").arg(room, nick).arg(bits);
}

class IrcxServer : public ::testing::Test {
protected:
    void SetUp() override { PARLEVOX_START_IRC_SERVER(server); }

    testsupport::TempConfigHome home;
    testsupport::OphionServer server;
};

TEST_F(IrcxServer, RoomsMembersWhispersAndKicks) {
    User alice, bob;
    ASSERT_TRUE(alice.LogOn(server.port(), "alice"))
        << alice.All() << server.logText().toStdString();
    ASSERT_TRUE(bob.LogOn(server.port(), "bob")) << bob.All();
    EXPECT_EQ(alice.control->ServerProtocol(), 1);
    EXPECT_EQ(bob.control->ServerProtocol(), 1);

    // Both kinds of room name; the one who makes the room owns it, and asking for the room's
    // properties on entering is no error even where the room holds none of them.
    for (const char* name : {"%#Sala", "#plain"}) {
        SCOPED_TRACE(name);
        alice.Forget();
        bob.Forget();
        alice.EnterAndWait(name);
        EXPECT_EQ(alice.log->matching("MemberJoined").size(), 1);
        EXPECT_TRUE(alice.log->matching("MemberJoined")
                        .value(0)
                        .startsWith(Joined(name, "alice", ownerBits)))
            << alice.All();
        bob.EnterAndWait(name);
        EXPECT_FALSE(bob.log->matching(Joined(name, "bob", memberBits)).isEmpty()) << bob.All();
        EXPECT_FALSE(bob.log->matching(Joined(name, "alice", ownerBits)).isEmpty()) << bob.All();
        EXPECT_TRUE(alice.log->matching("RoomError").isEmpty()) << alice.All();
        EXPECT_TRUE(bob.log->matching("RoomError").isEmpty()) << bob.All();
        EXPECT_FALSE(alice.Await(QStringLiteral("MemberJoined(%1, bob").arg(name)).isEmpty());
    }
    CRoomObject aliceRoom = alice.control->RoomCollection().Find(CVariant::String("%#Sala1"));
    CRoomObject bobRoom = bob.control->RoomCollection().Find(CVariant::String("%#Sala1"));
    ASSERT_FALSE(aliceRoom.IsNull());
    ASSERT_FALSE(bobRoom.IsNull());

    // Room lines and whispers both ways.
    alice.Forget();
    bob.Forget();
    aliceRoom.SendRoomMessage(MessageType::Say, CVariant::String("hello"));
    EXPECT_FALSE(bob.Await("RoomMessageReceived(%#Sala, alice, 0, hello)").isEmpty()) << bob.All();
    bobRoom.SendRoomMessage(MessageType::Say, CVariant::String("hi"));
    EXPECT_FALSE(alice.Await("RoomMessageReceived(%#Sala, bob, 0, hi)").isEmpty()) << alice.All();
    // A whisper goes to a room both are in, and arrives as a whisper there.
    auto whispered = [](User& to, const QString& tail) {
        return WaitFor([&] {
            for (const QString& e : to.log->matching("RoomMessageReceived("))
                if (e.endsWith(tail))
                    return true;
            return false;
        });
    };
    alice.control->SendPrivateMessage(0, CVariant::String("psst"), CVariant::StringArray({"bob"}));
    EXPECT_TRUE(whispered(bob, ", alice, 32, psst)")) << bob.All();
    bob.control->SendPrivateMessage(0, CVariant::String("back"), CVariant::StringArray({"alice"}));
    EXPECT_TRUE(whispered(alice, ", bob, 32, back)")) << alice.All();

    // Host prefix: bob made host sees himself so.
    bob.Forget();
    aliceRoom.ChangeMemberProperty("Modes", CVariant::Long(MemberMode::Host),
                                   CVariant::String("bob"));
    EXPECT_EQ(
        bob.Await("MemberPropertyChanged"),
        QStringList({QStringLiteral("MemberPropertyChanged(%#Sala, bob, alice, Modes, &%1, &%2)")
                         .arg(memberBits)
                         .arg(hostBits)}));

    // Kick.
    alice.Forget();
    bob.Forget();
    aliceRoom.KickMember("bob", CVariant::String("enough"));
    EXPECT_FALSE(bob.Await("RoomStateChanged(%#Sala, 0)").isEmpty()) << bob.All();
    EXPECT_EQ(bob.log->matching("MemberKicked"),
              QStringList({"MemberKicked(%#Sala, bob, alice, enough)"}));
    EXPECT_EQ(alice.Await("MemberKicked"),
              QStringList({"MemberKicked(%#Sala, bob, alice, enough)"}));
}

// Rooms whose owner set modes the client has no bit for (+w) or that refuse a plain member.
TEST_F(IrcxServer, RefusalsInModeratedAndNoWhisperRooms) {
    testsupport::RawIrcClient owner;
    ASSERT_TRUE(owner.connectTo(server.port())) << owner.errorString().toStdString();
    owner.registerAs("owner");
    ASSERT_FALSE(owner.waitForCommand("001").isEmpty()) << owner.errorString().toStdString();
    User bob;
    ASSERT_TRUE(bob.LogOn(server.port(), "bob")) << bob.All();
    struct Row {
        const char* room;
        const char* mode;
        bool whisper;
    };
    const Row rows[] = {{"%#Quiet", "+m", false}, {"%#Hush", "+w", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.room);
        owner.send(QByteArray("JOIN ") + row.room);
        ASSERT_FALSE(owner.waitForCommand("366").isEmpty());
        owner.send(QByteArray("MODE ") + row.room + ' ' + row.mode);
        ASSERT_FALSE(owner.waitForCommand("MODE").isEmpty());
        bob.Forget();
        CRoomObject room = bob.EnterAndWait(row.room);
        EXPECT_FALSE(bob.log->matching(Joined(row.room, "owner", ownerBits)).isEmpty())
            << bob.All();
        if (row.whisper)
            bob.control->SendPrivateMessage(0, CVariant::String("may I?"),
                                            CVariant::StringArray({"owner"}));
        else
            room.SendRoomMessage(MessageType::Say, CVariant::String("may I?"));
        const QStringList errors = bob.Await("RoomError");
        ASSERT_EQ(errors.size(), 1) << bob.All();
        EXPECT_TRUE(errors.first().startsWith(QStringLiteral("RoomError(%1, 404, ").arg(row.room)))
            << errors.first().toStdString();
        room.LeaveRoom();
        ASSERT_FALSE(bob.Await(QStringLiteral("RoomStateChanged(%1, 0)").arg(row.room)).isEmpty());
    }
}

TEST_F(IrcxServer, PropertiesKeysAccessAndListing) {
    User alice, bob, carol;
    ASSERT_TRUE(alice.LogOn(server.port(), "alice"))
        << alice.All() << server.logText().toStdString();
    CRoomObject room = alice.EnterAndWait("%#Props");

    // Changes echo back and land in the cache.
    room.ChangeRoomProperty("Topic", CVariant::String("the topic"));
    EXPECT_FALSE(alice.Await("RoomPropertyChanged(%#Props, alice, Topic, &, &the topic)").isEmpty())
        << alice.All();
    struct Row {
        const char* property;
        const char* value;
    };
    for (const Row& row :
         {Row{"OnJoin", "Welcome here"}, Row{"OnPart", "Bye now"}, Row{"Language", "en"}}) {
        room.ChangeRoomProperty(row.property, CVariant::String(row.value));
        EXPECT_TRUE(WaitFor([&] {
            return room.RoomPropertyBag(row.property).Item(row.property).ToString() == row.value;
        })) << row.property;
    }

    // Owner and host keys: entering with one gives the rank.
    room.ChangeRoomProperty("OwnerKey", CVariant::String("ownerword"));
    room.ChangeRoomProperty("HostKey", CVariant::String("hostword"));
    room.SendRoomMessage(MessageType::Say, CVariant::String("fence"));
    ASSERT_TRUE(bob.LogOn(server.port(), "bob")) << bob.All();
    ASSERT_TRUE(carol.LogOn(server.port(), "carol")) << carol.All();
    // The server lists the member plain and then gives the rank by MODE.
    const auto ranked = [](const char* nick, std::int32_t bits) {
        return QStringLiteral("MemberPropertyChanged(%#Props, %1, irc.test.local, Modes, &%2, &%3)")
            .arg(nick)
            .arg(memberBits)
            .arg(bits);
    };
    bob.EnterAndWait("%#Props", "hostword");
    EXPECT_FALSE(bob.Await(ranked("bob", hostBits)).isEmpty()) << bob.All();
    // The greeting arrives from the room itself, and the properties include it.
    EXPECT_FALSE(
        bob.log->matching("RoomMessageReceived(%#Props, %#Props, 1024, Welcome here)").isEmpty())
        << bob.All();
    const QStringList properties = bob.Await("RoomPropertiesReceived(%#Props");
    ASSERT_FALSE(properties.isEmpty());
    EXPECT_TRUE(
        properties.last().contains("Topic=the topic, MaxMemberCount=0, Modes=32, Language=en, "
                                   "OnJoin=Welcome here, OnPart=Bye now"))
        << properties.last().toStdString();
    carol.EnterAndWait("%#Props", "ownerword");
    EXPECT_FALSE(carol.Await(ranked("carol", ownerBits)).isEmpty()) << carol.All();
    EXPECT_TRUE(alice.log->matching("RoomError").isEmpty()) << alice.All();

    // A room ban by ACCESS keeps a member out.
    User dave;
    ASSERT_TRUE(dave.LogOn(server.port(), "dave")) << dave.All();
    CItemBag query = alice.control->NewItemBag();
    query.SetItem("Nickname", CVariant::String("dave"));
    room.BanMembers(query, 1);
    room.SendRoomMessage(MessageType::Say, CVariant::String("fence"));
    ASSERT_FALSE(carol.Await("RoomMessageReceived(%#Props, alice, 0, fence)").isEmpty());
    EXPECT_TRUE(alice.log->matching("RoomError").isEmpty()) << alice.All();
    dave.Enter("%#Props");
    const QStringList refused = dave.Await("RoomError");
    ASSERT_EQ(refused.size(), 1) << dave.All();
    EXPECT_TRUE(refused.first().startsWith("RoomError(%#Props, 474, ")) << dave.All();

    // The room list shows the room with its topic and members.
    dave.Forget();
    dave.control->ListRooms(dave.control->NewItemBag());
    const QStringList rows = dave.Await("RoomPropertiesReceived(null, {Name=%#Props");
    ASSERT_EQ(rows.size(), 1) << dave.All();
    EXPECT_TRUE(rows.first().contains("MemberCount=3")) << rows.first().toStdString();
    EXPECT_TRUE(rows.first().contains("Topic=the topic")) << rows.first().toStdString();
}

// This server offers SASL but its CAP path never completes PLAIN (it asks for the credentials
// again); only IRCX AUTH logs its operator on. The client gives up SASL at once and logs on.
TEST_F(IrcxServer, SaslThatNeverCompletesStillLogsOn) {
    User oper;
    ASSERT_TRUE(oper.LogOn(server.port(), server.operName().toStdString(),
                           server.operPassword().toStdString()))
        << oper.All();
    EXPECT_EQ(oper.log
                  ->matching("ServerTextReceived(1, SASL authentication failed: the server "
                             "asked for the credentials again)")
                  .size(),
              1)
        << oper.All();
    EXPECT_EQ(oper.control->ServerProtocol(), 1);
}

// The room list on a real IRCX server goes by LISTX: rooms of any size (a plain LIST here leaves
// out rooms of fewer than three members), a member's keyed room whose key follows its modes, and
// a least member count that the server applies itself.
TEST_F(IrcxServer, RoomListByListx) {
    testsupport::RawIrcClient bob, carol;
    for (auto [client, nick] : {std::pair{&bob, "bob"}, std::pair{&carol, "carol"}}) {
        ASSERT_TRUE(client->connectTo(server.port())) << client->errorString().toStdString();
        client->registerAs(nick);
        ASSERT_FALSE(client->waitForCommand("001").isEmpty()) << nick;
    }
    bob.send("JOIN #keyed");
    bob.send("MODE #keyed +k sesame");
    bob.send("TOPIC #keyed :locked room");
    bob.send("JOIN #crowd");
    carol.send("JOIN #crowd");
    carol.send("JOIN #lonely");
    ASSERT_FALSE(
        bob.waitForLine([](const QByteArray& line) { return line.contains("TOPIC #keyed"); })
            .isEmpty());
    ASSERT_FALSE(carol
                     .waitForLine([](const QByteArray& line) {
                         return line.contains("JOIN") && line.contains("#lonely");
                     })
                     .isEmpty());

    User alice;
    ASSERT_TRUE(alice.LogOn(server.port(), "alice"))
        << alice.All() << server.logText().toStdString();
    alice.EnterAndWait("#keyed", "sesame");
    alice.Forget();
    alice.control->ListRooms(alice.control->NewItemBag());
    const auto row = [&](const char* room) {
        const QStringList rows =
            alice.Await(QStringLiteral("RoomPropertiesReceived(null, {Name=%1,").arg(room), 5000);
        return rows.isEmpty() ? QString() : rows.last();
    };
    // The member sees "+ntk sesame" before the counts: the row still reads right.
    EXPECT_TRUE(row("#keyed").startsWith(
        "RoomPropertiesReceived(null, {Name=#keyed, MemberCount=2, Topic=locked room, Modes="))
        << alice.All();
    EXPECT_FALSE(row("#keyed").contains("MaxMemberCount")) << "a creation time is no limit";
    EXPECT_TRUE(row("#crowd").contains("MemberCount=2, Topic=, Modes=")) << alice.All();
    EXPECT_TRUE(row("#lonely").contains("MemberCount=1, Topic=, Modes=")) << alice.All();

    alice.Forget();
    CItemBag query = alice.control->NewItemBag();
    query.SetItem("MinMemberCount", CVariant::Long(2));
    alice.control->ListRooms(query);
    EXPECT_FALSE(row("#keyed").isEmpty()) << alice.All();
    EXPECT_FALSE(row("#crowd").isEmpty()) << alice.All();
    // The whole answer comes at once; give the rest of it a moment to arrive.
    WaitFor([] { return false; }, 500);
    EXPECT_TRUE(alice.log->matching("RoomPropertiesReceived(null, {Name=#lonely").isEmpty())
        << alice.All();
    EXPECT_TRUE(alice.log->matching("ServerTextReceived(0, Truncated").isEmpty());
}

} // namespace
