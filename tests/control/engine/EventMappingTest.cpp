/*
 * Logs a control on to a scripted IRC peer and feeds it server lines, then compares the control's
 * events, as the log writes them, with exact expected lists. The table rows each start from a
 * fresh log-on with #t entered, where alice is an operator, bob is plain and carol has voice. Each
 * row checks one mapping from a server line to its events. The remaining tests drive longer
 * exchanges: room listings filtered by member count, the member listing, a case mapping changed
 * mid-session, a wrong room key, WHOIS replies, CTCP answers, and a large burst that must not
 * stall the event loop. Feed waits for peer.sync() before it takes the log, so a missing or extra
 * event shows as a mismatch.
 */
#include "EngineFixture.h"

#include <QTimer>

namespace {

using Lines = QList<QByteArray>;

// The server lines to feed in order, and the full event list they must raise, which is empty when
// nothing may be raised.
struct EventRow {
    const char* name;
    Lines server;
    QStringList expected;
};

// Prints only the row's name, so the test listing names the case rather than dumping the row's
// byte arrays.
void PrintTo(const EventRow& row, std::ostream* os) {
    *os << row.name;
}

class EventMapping : public EngineFixture, public ::testing::WithParamInterface<EventRow> {};

// Comparing the whole list checks the order and the count of the events, not just that the
// expected ones appear.
TEST_P(EventMapping, RaisesExactlyTheseEvents) {
    LogOn();
    Enter("#t", "@alice bob +carol");
    EXPECT_EQ(Feed(GetParam().server), GetParam().expected);
}

// The byte that opens and closes a CTCP request inside a PRIVMSG or NOTICE text.
const QByteArray ctcp = "\x01";

// A few rows need a closer look. SelfKicked names "#T" and "ALICE", which still match #t and the
// user, so it raises both the kick and room state 0. ExtendedJoin's account and real name give the
// same event as a plain JOIN. In KeyAndKnownModesRaiseNothing, +n and +t are already set, the key
// raises no event, and -l on an unset limit changes nothing. RoomErrorNamingAMember puts the nick
// before the text. An unknown numeric joins its parameters after the user's nick with the text.
INSTANTIATE_TEST_SUITE_P(
    Rooms, EventMapping,
    ::testing::Values(
        EventRow{"OtherJoins",
                 {":dave!d@h JOIN #t"},
                 {"MemberJoined(#t, dave, {Nickname=dave, Modes=10240, Identity=d@h})"}},
        EventRow{"ExtendedJoin",
                 {":dave!d@h JOIN #t acct :Dave D"},
                 {"MemberJoined(#t, dave, {Nickname=dave, Modes=10240, Identity=d@h})"}},
        EventRow{"OtherParts", {":bob!b@h PART #t :bye"}, {"MemberLeft(#t, bob)"}},
        EventRow{"OwnPart", {":alice!~alice@127.0.0.1 PART #t"}, {"RoomStateChanged(#t, 0)"}},
        EventRow{"OtherKicked",
                 {":alice!a@h KICK #t bob :flood"},
                 {"MemberKicked(#t, bob, alice, flood)"}},
        EventRow{"SelfKicked",
                 {":bob!b@h KICK #T ALICE :bye"},
                 {"MemberKicked(#t, ALICE, bob, bye)", "RoomStateChanged(#t, 0)"}},
        EventRow{"Quit", {":bob!b@h QUIT :gone"}, {"MemberLeft(#t, bob)"}},
        EventRow{"OtherNick",
                 {":bob!b@h NICK :robert"},
                 {"MemberPropertyChanged(#t, bob, bob, Nickname, &bob, &robert)"}},
        EventRow{"OwnNick",
                 {":alice!a@h NICK alice2"},
                 {"UserPropertyChanged(alice, Nickname, &alice, &alice2)",
                  "MemberPropertyChanged(#t, alice, alice, Nickname, &alice, &alice2)"}},
        EventRow{"Voice",
                 {":alice!a@h MODE #t +v :bob"},
                 {"MemberPropertyChanged(#t, bob, alice, Modes, &10240, &6144)"}},
        EventRow{"OpAndVoiceInOneLine",
                 {":alice!a@h MODE #t +ov-v bob bob carol"},
                 {"MemberPropertyChanged(#t, bob, alice, Modes, &10240, &5120)",
                  "MemberPropertyChanged(#t, carol, alice, Modes, &6144, &10240)"}},
        EventRow{"Deop",
                 {":bob!b@h MODE #t -o alice"},
                 {"MemberPropertyChanged(#t, alice, bob, Modes, &9216, &10240)"}},
        EventRow{"Founder",
                 {":srv.x MODE #t +q bob"},
                 {"MemberPropertyChanged(#t, bob, srv.x, Modes, &10240, &9472)"}},
        EventRow{"Moderated",
                 {":alice!a@h MODE #t +m"},
                 {"RoomPropertyChanged(#t, alice, Modes, &32, &40)"}},
        EventRow{"Limit",
                 {":alice!a@h MODE #t +l 10", ":alice!a@h MODE #t -l"},
                 {"RoomPropertyChanged(#t, alice, MaxMemberCount, &0, &10)",
                  "RoomPropertyChanged(#t, alice, MaxMemberCount, &10, &0)"}},
        EventRow{"KeyAndKnownModesRaiseNothing", {":alice!a@h MODE #t +ntk-l :sesame"}, {}},
        EventRow{"ServerSetsMode",
                 {":irc.test.local MODE #t +s"},
                 {"RoomPropertyChanged(#t, irc.test.local, Modes, &32, &36)"}},
        EventRow{"Topic",
                 {":bob!b@h TOPIC #t :new topic"},
                 {"RoomPropertyChanged(#t, bob, Topic, &, &new topic)"}},
        EventRow{"AwayNotify",
                 {":bob!b@h AWAY :gone", ":bob!b@h AWAY"},
                 {"MemberPropertyChanged(#t, bob, bob, Modes, &10240, &10256)",
                  "MemberPropertyChanged(#t, bob, bob, Modes, &10256, &10240)"}},
        EventRow{"RoomErrorForARoomOperation",
                 {":srv 482 alice #t :You're not channel operator"},
                 {"RoomError(#t, 482, You're not channel operator)"}},
        EventRow{"RoomErrorNamingAMember",
                 {":srv 441 alice dave #t :They aren't on that channel"},
                 {"RoomError(#t, 441, dave: They aren't on that channel)"}},
        EventRow{"UnknownNumericIsServerText",
                 {":srv 042 alice ABCDEF :your unique ID"},
                 {"ServerTextReceived(0, ABCDEF your unique ID)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The kinds add up: a notice is 1 and an action 128, so ActionInANotice gives 129. The closing
// \x01 may be missing. A thought keeps only the text inside "( … )". Text that is not UTF-8 is
// read as CP1252, giving "café €". A channel-context tag moves a private message into #t. A room's
// own message splits at a literal backslash-n. A message to a room not entered is dropped. An
// INVITE for dave raises nothing.
INSTANTIATE_TEST_SUITE_P(
    Messages, EventMapping,
    ::testing::Values(
        EventRow{"Say",
                 {":bob!b@h PRIVMSG #t :hi there"},
                 {"RoomMessageReceived(#t, bob, 0, hi there)"}},
        EventRow{"Notice", {":bob!b@h NOTICE #t :hear"}, {"RoomMessageReceived(#t, bob, 1, hear)"}},
        EventRow{"Action",
                 {":bob!b@h PRIVMSG #t :" + ctcp + "ACTION waves" + ctcp},
                 {"RoomMessageReceived(#t, bob, 128, waves)"}},
        EventRow{"ActionWithoutClosingMark",
                 {":bob!b@h PRIVMSG #t :" + ctcp + "ACTION waves"},
                 {"RoomMessageReceived(#t, bob, 128, waves)"}},
        EventRow{"Thought",
                 {":bob!b@h PRIVMSG #t :" + ctcp + "ACTION thinks . o O ( hmm )" + ctcp},
                 {"RoomMessageReceived(#t, bob, 64, hmm)"}},
        EventRow{"Sound",
                 {":bob!b@h PRIVMSG #t :" + ctcp + "SOUND ding.wav hi" + ctcp},
                 {"RoomMessageReceived(#t, bob, 256, ding.wav hi)"}},
        EventRow{"AwayNotice",
                 {":bob!b@h NOTICE #t :" + ctcp + "AWAY : Gone Fishing" + ctcp,
                  ":bob!b@h NOTICE #t :" + ctcp + "AWAY" + ctcp},
                 {"RoomMessageReceived(#t, bob, 512, AWAY : Gone Fishing)",
                  "RoomMessageReceived(#t, bob, 512, AWAY)"}},
        EventRow{"Data",
                 {":bob!b@h NOTICE #t :" + ctcp + "DATA PARLEVOX.DATA x=1" + ctcp},
                 {"RoomMessageReceived(#t, bob, 2, x=1)"}},
        EventRow{"ActionInANotice",
                 {":bob!b@h NOTICE #t :" + ctcp + "ACTION waves" + ctcp},
                 {"RoomMessageReceived(#t, bob, 129, waves)"}},
        EventRow{"NotUtf8IsCp1252",
                 {":bob!b@h PRIVMSG #t :caf\xe9 \x80"},
                 {"RoomMessageReceived(#t, bob, 0, café €)"}},
        EventRow{"Private", {":bob!b@h PRIVMSG alice :hi"}, {"PrivateMessageReceived(bob, 0, hi)"}},
        EventRow{"PrivateNotice",
                 {":bob!b@h NOTICE alice :psst"},
                 {"PrivateMessageReceived(bob, 1, psst)"}},
        EventRow{"PrivateInRoomContext",
                 {"@+channel-context=#t :bob!b@h PRIVMSG alice :psst"},
                 {"RoomMessageReceived(#t, bob, 32, psst)"}},
        EventRow{
            "CtcpQueryRaisesNothing", {":bob!b@h PRIVMSG alice :" + ctcp + "VERSION" + ctcp}, {}},
        EventRow{"ServerNotice",
                 {":irc.test.local NOTICE alice :*** note", ":irc.test.local NOTICE * :*** auth"},
                 {"ServerTextReceived(1, *** note)", "ServerTextReceived(1, *** auth)"}},
        EventRow{"ServerNoticeToRoomInforms",
                 {":irc.test.local NOTICE #t :maintenance"},
                 {"RoomMessageReceived(#t, irc.test.local, 1024, maintenance)"}},
        EventRow{"RoomSpeaks",
                 {":#t PRIVMSG #t :Welcome\\nto the room"},
                 {"RoomMessageReceived(#t, #t, 1024, Welcome)",
                  "RoomMessageReceived(#t, #t, 1024, to the room)"}},
        EventRow{"MessageToUnknownRoomIsDropped", {":bob!b@h PRIVMSG #elsewhere :hi"}, {}},
        EventRow{"Invitation",
                 {":bob!b@h INVITE alice #other", ":bob!b@h INVITE dave #t"},
                 {"InvitationReceived(#other, {Nickname=bob})"}},
        EventRow{"AwayReply",
                 {":srv 301 alice bob :gone fishing"},
                 {"PrivateMessageReceived(bob, 512, AWAY gone fishing)"}},
        EventRow{"OwnAwayAndBack",
                 {":srv 306 alice :You are away", ":srv 305 alice :You are back"},
                 {"UserPropertyChanged(alice, Modes, &0, &16)",
                  "UserPropertyChanged(alice, Modes, &16, &0)"}},
        EventRow{
            "OwnOperator", {":srv MODE alice :+o"}, {"UserPropertyChanged(alice, Modes, &0, &64)"}},
        EventRow{
            "ListingRows",
            {":srv 321 alice Channel :Users Name", ":srv 322 alice #a 5 :[+nt] hello world",
             ":srv 322 alice #b 2 :plain", ":srv 812 alice #c mt 3 50 :topic",
             ":srv 323 alice :End of LIST"},
            {"RoomPropertiesReceived(null, {Name=#a, MemberCount=5, Topic=hello world, Modes=32})",
             "RoomPropertiesReceived(null, {Name=#b, MemberCount=2, Topic=plain})",
             "RoomPropertiesReceived(null, {Name=#c, MemberCount=3, Topic=topic, Modes=40, "
             "MaxMemberCount=50})"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A listing of rooms with at least some members: the server narrows it where ELIST offers
// member counts, and the control drops the rows below the count where it does not.
class LeastMemberCount : public EngineFixture {
protected:
    // Logs on with the given ISUPPORT and asks for rooms with at least 3 members. Only #big, with
    // 3 members, may come out: #small, with 2, is fed in both cases and must be dropped.
    void ListAndCheck(const QByteArray& isupport, const QByteArray& line) {
        LogOn(isupport);
        CItemBag query = control->NewItemBag();
        query.SetItem("MinMemberCount", CVariant::Long(3));
        control->ListRooms(query);
        // Where ELIST offers member counts, a minimum of 3 becomes the condition ">2", one below
        // the minimum.
        ASSERT_TRUE(peer.waitForLine(line));
        EXPECT_EQ(Feed({":srv 322 alice #big 3 :enough", ":srv 322 alice #small 2 :too few",
                        ":srv 323 alice :End of LIST"}),
                  QStringList({"RoomPropertiesReceived(null, {Name=#big, MemberCount=3, "
                               "Topic=enough})"}));
        // The next listing asks for every room again.
        peer.takeNew();
        // An empty bag clears the condition: the request is a bare LIST, and #small now raises its
        // one row.
        control->ListRooms(control->NewItemBag());
        ASSERT_TRUE(testsupport::WaitFor([&] { return peer.newCount() > 0; }));
        EXPECT_EQ(peer.takeNew(), QList<QByteArray>{"LIST"});
        EXPECT_EQ(Feed({":srv 322 alice #small 2 :too few"}).size(), 1);
    }
};

TEST_F(LeastMemberCount, AskedOfAServerWithMemberConditions) {
    ListAndCheck("CHANTYPES=# ELIST=CMNTU", "LIST >2");
}

TEST_F(LeastMemberCount, KeptByTheControlElsewhere) {
    ListAndCheck("CHANTYPES=# SAFELIST", "LIST");
}

// alice arrives only in the second 353 line, yet her MemberJoined comes first. The first 353 line
// carries full nick!user@host masks and a trailing space, and both are handled.
TEST_F(EngineFixture, MemberListingPutsTheUserFirst) {
    LogOn();
    CRoomObject room =
        control->RoomCollection().AddRoom(CVariant::Long(1), CVariant::String("#t2"));
    room.EnterRoom(CVariant::String("#t"), CVariant::String(""));
    ASSERT_TRUE(peer.waitForLine("JOIN #t"));
    // The state is still 0 while the JOIN has gone out but the server has not yet confirmed it.
    EXPECT_EQ(room.RoomState(), 0);
    peer.send(":alice!~alice@127.0.0.1 JOIN :#t");
    peer.send(":srv 332 alice #t :the topic");
    peer.send(":srv 353 alice = #t :bob!b@h1 +carol!c@h2 ");
    peer.send(":srv 353 alice = #t :@alice!~alice@127.0.0.1");
    peer.send(":srv 366 alice #t :End of NAMES list");
    ASSERT_TRUE(peer.waitForLine("MODE #t"));
    // The limit 20 and the key sesame come out as MaxMemberCount and Keyword, next to Modes.
    peer.send(":srv 324 alice #t +ntlk 20 :sesame");
    ASSERT_TRUE(log->waitForPrefix("RoomPropertiesReceived"));
    EXPECT_EQ(
        log->take(),
        QStringList(
            {"RoomStateChanged(#t, 2)", "MemberListBegin(#t)",
             "MemberJoined(#t, alice, {Nickname=alice, Modes=9216, Identity=~alice@127.0.0.1})",
             "MemberJoined(#t, bob, {Nickname=bob, Modes=10240, Identity=b@h1})",
             "MemberJoined(#t, carol, {Nickname=carol, Modes=6144, Identity=c@h2})",
             "MemberListEnd(#t)",
             "RoomPropertiesReceived(#t, {Name=#t, Topic=the topic, MaxMemberCount=20, "
             "Modes=32, Keyword=sesame})"}));
    EXPECT_EQ(room.RoomState(), 2);
    // The name given at AddRoom ("#t2") is replaced by the room that was entered.
    EXPECT_EQ(room.RoomName(), "#t");
}

TEST_F(EngineFixture, AnotherCaseMappingMidSessionRefoldsTheMembersAndTheSameKeepsThem) {
    LogOn();
    CRoomObject room =
        control->RoomCollection().AddRoom(CVariant::Long(1), CVariant::String("#t2"));
    room.EnterRoom(CVariant::String("#t"), CVariant::String(""));
    ASSERT_TRUE(peer.waitForLine("JOIN #t"));
    peer.send(":alice!~alice@127.0.0.1 JOIN :#t");
    peer.send(":srv 353 alice = #t :alice bob[ carol[");
    peer.send(":srv 366 alice #t :End of NAMES list");
    ASSERT_TRUE(log->waitForPrefix("MemberListEnd"));
    log->take();
    // rfc1459 still: [ and { are one letter. Under ascii they are two.
    peer.send(":srv 005 alice NICKLEN=30 :are supported");
    peer.send(":BOB{!b@h PART #t");
    // Under ascii, "CAROL{" no longer matches carol[ and must raise nothing, while "CAROL[" still
    // does.
    peer.send(":srv 005 alice CASEMAPPING=ascii :are supported");
    peer.send(":CAROL{!c@h PART #t");
    peer.send(":CAROL[!c@h PART #t");
    // Serves as a marker: once its event is logged, every line before it has been handled.
    peer.send(":bob!b@h PRIVMSG #t :sync");
    ASSERT_TRUE(log->waitForPrefix("RoomMessageReceived"));
    QStringList left;
    for (const QString& event : log->take())
        if (event.startsWith("MemberLeft"))
            left << event;
    EXPECT_EQ(left, QStringList({"MemberLeft(#t, BOB{)", "MemberLeft(#t, CAROL[)"}));
}

TEST_F(EngineFixture, WrongKeyAsksForTheKeyAndDropsTheRoom) {
    LogOn();
    CRoomObject room =
        control->RoomCollection().AddRoom(CVariant::Long(1), CVariant::String("#k2"));
    room.EnterRoom(CVariant::String("#k"), CVariant::String("guess"));
    ASSERT_TRUE(peer.waitForLine("JOIN #k guess"));
    peer.send(":srv 475 alice #k :Cannot join channel (+k) -- Wrong channel key");
    ASSERT_TRUE(log->waitForPrefix("RoomStateChanged"));
    // The 475 numeric is reported as error 3067, and the room drops back to state 0.
    EXPECT_EQ(log->take(),
              QStringList({"RoomError(#k, 3067, Cannot join channel (+k) -- Wrong channel key)",
                           "RoomStateChanged(#k, 0)"}));
    // The same object may try again.
    room.EnterRoom(CVariant::String("#k"), CVariant::String("sesame"));
    // The same room object can try again with another key once the first attempt has failed.
    EXPECT_TRUE(peer.waitForLine("JOIN #k sesame"));
}

// Runs two WHOIS queries. bob's replies up to 318 are gathered into one MemberPropertiesReceived,
// with Identity built as user@host. ghost's 401 becomes a RoomError in #t with the nick before the
// text.
TEST_F(EngineFixture, WhoIsEvents) {
    LogOn();
    CRoomObject room = Enter("#t");
    room.QueryMemberProperty("Identity", CVariant::String("bob"));
    room.QueryMemberProperty("Identity", CVariant::String("ghost"));
    // Waiting for the second WHOIS means both queries are out before any reply is fed.
    ASSERT_TRUE(peer.waitForLine("WHOIS ghost"));
    const QStringList events =
        Feed({":srv 311 alice bob ~b host.example * :Bob B", ":srv 319 alice bob :@#t ",
              ":srv 313 alice bob :is an IRC operator", ":srv 301 alice bob :lunch",
              ":srv 318 alice bob :End of /WHOIS list.", ":srv 401 alice ghost :No such nick",
              ":srv 318 alice ghost :End of /WHOIS list."});
    EXPECT_EQ(events,
              QStringList({"MemberPropertiesReceived(#t, {Nickname=bob, Identity=~b@host.example, "
                           "UserName=~b, IPAddress=host.example, RealName=Bob B, Rooms=@#t, "
                           "Modes=10320})",
                           "RoomError(#t, 401, ghost: No such nick)"}));
}

TEST_F(EngineFixture, CtcpQueriesAreAnsweredByNotice) {
    LogOn();
    peer.send(":bob!b@h PRIVMSG alice :\x01PING 12345\x01");
    // Only the PING gets its NOTICE; the VERSION query raises no reply and no event.
    peer.send(":bob!b@h PRIVMSG alice :\x01VERSION\x01"); // too soon after the first: dropped
    EXPECT_TRUE(peer.waitForLine("NOTICE bob :\x01PING 12345\x01"));
    ASSERT_TRUE(peer.sync());
    EXPECT_EQ(peer.takeNew(), Lines({"NOTICE bob :\x01PING 12345\x01"}));
    // Looks at log->events directly: CTCP queries must not raise any event.
    EXPECT_TRUE(log->events.isEmpty());

    // An answer that would not fit in one line (a sender's 10 kB name, a huge PING argument) is
    // not sent at all rather than sent over the line limit.
    const QByteArray longName(10000, 'z');
    // The VERSION answer would carry the 10000-byte name, and the PING answer would echo 600
    // digits. Neither must go out.
    peer.send(":" + longName + "!b@h PRIVMSG alice :\x01VERSION\x01");
    peer.send(":carol!c@h PRIVMSG alice :\x01PING " + QByteArray(600, '7') + "\x01");
    ASSERT_TRUE(peer.sync());
    EXPECT_EQ(peer.takeNew(), Lines{});
}

} // namespace

// Sends 20000 lines in one write. A zero-interval timer counts the event-loop passes that happen
// while some but not all lines have been delivered, so a nonzero count shows that the client hands
// the burst over in pieces.
TEST_F(EngineFixture, ABurstArrivesWholeAndInOrderWhileTheEventLoopKeepsRunning) {
    LogOn();
    Enter();
    constexpr int kLines = 20000;
    QByteArray burst;
    for (int i = 0; i < kLines; ++i)
        burst += ":bob!b@h PRIVMSG #t :line " + QByteArray::number(i) + "\r\n";
    int passesDuringBurst = 0;
    QTimer pass;
    QObject::connect(&pass, &QTimer::timeout, [&] {
        const qsizetype delivered = log->events.size();
        if (delivered > 0 && delivered < kLines)
            ++passesDuringBurst;
    });
    pass.start(0);
    peer.sendRaw(burst);
    // Allows up to 60 seconds, since 20000 events are logged one by one.
    ASSERT_TRUE(testsupport::WaitFor([&] { return log->events.size() >= kLines; }, 60000));
    pass.stop();
    const QStringList events = log->take();
    ASSERT_EQ(events.size(), kLines);
    // Spot-checks lines across the whole burst, then the last one, to prove that they arrive in
    // order and that none is lost.
    for (int i = 0; i < kLines; i += 997)
        EXPECT_EQ(events[i], QString("RoomMessageReceived(#t, bob, 0, line %1)").arg(i));
    EXPECT_EQ(events.back(), QString("RoomMessageReceived(#t, bob, 0, line %1)").arg(kLines - 1));
    EXPECT_GT(passesDuringBurst, 0);
}
