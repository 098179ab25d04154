/*
 * Drives the engine through an IRCX session against a scripted peer and compares the lines it
 * writes and the events it logs. An 800 reply sent before 001 marks the server as IRCX, so room
 * entry, outgoing operations, incoming events and room listing all take their IRCX forms. Tests
 * call LogOnIrcx first, then EnterIrcx when they need an entered room. A room counts as entered
 * only once the PROP question the client asks after joining is answered or given up on. Several
 * tests check that a refusal of that question stays silent, while the same refusal of a change the
 * user asked for raises RoomError.
 */
#include "EngineFixture.h"

namespace {

using Lines = QList<QByteArray>;

class Ircx : public EngineFixture {
protected:
    // The 800 line must come before 001 so the session already counts as IRCX when it logs on; the
    // ServerProtocol check confirms that. Draining the peer and the log at the end leaves each
    // test holding only what its own steps cause.
    void LogOnIrcx() {
        Connect();
        peer.send(":ircx.test 800 * 1 0 ANON 512 *");
        peer.send(":ircx.test 001 alice :Welcome");
        peer.send(":ircx.test 376 alice :End");
        ASSERT_TRUE(log->waitFor(StateChanged(ConnectionState::LoggedOn)));
        ASSERT_EQ(control->ServerProtocol(), 1);
        peer.takeNew();
        log->take();
    }

    // Enters #t; the room counts as entered once its properties arrived.
    CRoomObject EnterIrcx() {
        // The key given to AddRoom (#t2) is not the name entered (#t); events are logged under the
        // entered name.
        CRoomObject room =
            control->RoomCollection().AddRoom(CVariant::Long(1), CVariant::String("#t2"));
        room.EnterRoom(CVariant::String("#t"), CVariant::String(""));
        EXPECT_TRUE(peer.waitForLine("JOIN #t"));
        peer.send(":alice!a@h JOIN :#t");
        peer.send(":ircx.test 353 alice = #t :.alice @bob carol");
        peer.send(":ircx.test 366 alice #t :End of /NAMES list.");
        // The PROP question for the four shown properties goes out only after the NAMES list ends.
        EXPECT_TRUE(peer.waitForLine("PROP #t TOPIC,LANGUAGE,ONJOIN,ONPART"));
        // Syncing first gives the client time to handle the NAMES lines, so an early
        // RoomStateChanged would show up in the check that follows instead of arriving after it.
        EXPECT_TRUE(peer.sync());
        EXPECT_TRUE(log->matching("RoomStateChanged").isEmpty()); // not before the properties
        peer.send(":ircx.test 818 alice #t LANGUAGE :English");
        // The value holds a literal backslash-n, and the expectation below shows it passed on
        // unchanged.
        peer.send(":ircx.test 818 alice #t ONJOIN :Hello\\nthere");
        peer.send(":ircx.test 819 alice #t :End of properties");
        // State 2 is reached only after the 819 end of list, and the properties event carries the
        // values collected before it.
        EXPECT_TRUE(log->waitForPrefix("RoomStateChanged(#t, 2)"));
        EXPECT_TRUE(log->waitForPrefix("RoomPropertiesReceived(#t"));
        return room;
    }
};

TEST_F(Ircx, EnteringWaitsForTheRoomsProperties) {
    LogOnIrcx();
    CRoomObject room = EnterIrcx();
    const QStringList events = log->take();
    // The 353 prefixes (.alice, @bob, plain carol) give each member a different Modes value. Only
    // alice, whose JOIN line carried a user and host, gets an Identity.
    EXPECT_EQ(events.filter("MemberJoined"),
              QStringList({"MemberJoined(#t, alice, {Nickname=alice, Modes=9472, Identity=a@h})",
                           "MemberJoined(#t, bob, {Nickname=bob, Modes=9216})",
                           "MemberJoined(#t, carol, {Nickname=carol, Modes=10240})"}));
    // Topic and OnPart were never answered, so they come out empty, and MaxMemberCount and Modes
    // come out as 0.
    EXPECT_EQ(
        events.filter("RoomPropertiesReceived"),
        QStringList({"RoomPropertiesReceived(#t, {Name=#t, Topic=, MaxMemberCount=0, Modes=0, "
                     "Language=English, OnJoin=Hello\\nthere, OnPart=})"}));
    EXPECT_EQ(room.RoomPropertyBag("Language").Item("Language").ToString(), "English");
}

// No NAMES and no property reply are sent here. Entry must still complete within two seconds, so
// the room cannot hang on a server that ignores the question.
TEST_F(Ircx, PropertiesWithoutAnAnswerStillEnterTheRoom) {
    LogOnIrcx();
    CRoomObject room =
        control->RoomCollection().AddRoom(CVariant::Long(1), CVariant::String("#q2"));
    room.EnterRoom(CVariant::String("#q"), CVariant::String(""));
    ASSERT_TRUE(peer.waitForLine("JOIN #q"));
    peer.send(":alice!a@h JOIN :#q");
    EXPECT_TRUE(log->waitFor("RoomStateChanged(#q, 2)", 2000));
}

// The wait for the answer may give up (a slow server, a busy window thread) before it comes:
// the late refusal still answers the client's own question, while a refused change the user makes
// afterwards is an error again.
TEST_F(Ircx, ALateRefusalOfTheEnteringQuestionIsNoError) {
    LogOnIrcx();
    CRoomObject room = control->RoomCollection().AddRoom(CVariant::Long(1), CVariant::String("#s"));
    room.EnterRoom(CVariant::String("#s"), CVariant::String(""));
    ASSERT_TRUE(peer.waitForLine("JOIN #s"));
    peer.send(":alice!a@h JOIN :#s");
    ASSERT_TRUE(peer.waitForLine("PROP #s TOPIC,LANGUAGE,ONJOIN,ONPART"));
    // The PROP question is left unanswered until the client's wait has run out, which makes the
    // 919 fed next a late answer.
    ASSERT_TRUE(log->waitFor("RoomStateChanged(#s, 2)", 2000)) << "the wait gave up";
    log->take();
    // Even though it is late, this refusal still answers the entering question and must raise no
    // RoomError.
    QStringList events = Feed({":ircx.test 919 alice #s LANGUAGE :No such property"});
    EXPECT_TRUE(events.filter("RoomError").isEmpty()) << events.join('\n').toStdString();

    // A change the user asks for afterwards, refused with 908, raises exactly one RoomError. This
    // shows the late answer did not leave refusals muted for the room.
    room.ChangeRoomProperty("OnJoin", CVariant::String("Hi"));
    ASSERT_TRUE(peer.waitForLine("PROP #s ONJOIN :Hi"));
    events = Feed({":ircx.test 908 alice #s ONJOIN :No permissions"});
    EXPECT_EQ(events.filter("RoomError").size(), 1) << events.join('\n').toStdString();
}

// The properties asked for on entering are the client's own question: a server refusing some
// or all of them means the room holds none of those, not an error to show. In a script, "> "
// marks a line the client must send next.
TEST_F(Ircx, RefusedPropertiesOnEnteringAreNoError) {
    // name labels the trace, script is the server side of the PROP exchange, and onJoin is the
    // OnJoin value the room must hold at the end.
    struct Case {
        const char* name;
        Lines script;
        QString onJoin;
    };
    // In the first case the server takes the comma list as one unknown name, and the client asks
    // again with PROP * and keeps the ONJOIN it gets. The second case never sends 819. The fourth
    // case lets LANGUAGE through but refuses ONJOIN.
    const Case cases[] = {
        {"list taken as one name, then all asked for",
         {":ircx.test 919 alice #t TOPIC,LANGUAGE,ONJOIN,ONPART :No such property", "> PROP #t *",
          ":ircx.test 818 alice #t OID :#t", ":ircx.test 818 alice #t ONJOIN :Hi",
          ":ircx.test 819 alice #t :End of property list"},
         "Hi"},
        {"no such property, no end of list",
         {":ircx.test 919 alice #t LANGUAGE :No such property"},
         ""},
        {"bad property",
         {":ircx.test 905 alice #t LANGUAGE :Bad property specified",
          ":ircx.test 819 alice #t :End of properties"},
         ""},
        {"hosts only",
         {":ircx.test 818 alice #t LANGUAGE :English",
          ":ircx.test 908 alice #t ONJOIN :No permissions to perform command",
          ":ircx.test 819 alice #t :End of properties"},
         ""},
    };
    LogOnIrcx();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own room (#r1, #r2, and so on), so events left over from an earlier
        // case cannot satisfy a later case's checks.
        const QByteArray room = "#r" + QByteArray::number(++n);
        CRoomObject object = control->RoomCollection().AddRoom(
            CVariant::Long(n), CVariant::String(room.toStdString()));
        object.EnterRoom(CVariant::String(room.toStdString()), CVariant::String(""));
        ASSERT_TRUE(peer.waitForLine("JOIN " + room));
        peer.send(":alice!a@h JOIN :" + room);
        ASSERT_TRUE(peer.waitForLine("PROP " + room + " TOPIC,LANGUAGE,ONJOIN,ONPART"));
        log->take();
        for (QByteArray line : c.script) {
            // Scripts are written for #t. Replacing the space-delimited name also rewrites the
            // expected "> PROP #t *" line.
            line.replace(" #t ", " " + room + " ");
            if (line.startsWith("> "))
                ASSERT_TRUE(peer.waitForLine(line.mid(2)));
            else
                peer.send(line);
        }
        ASSERT_TRUE(peer.sync());
        QStringList events;
        const QString entered = "RoomStateChanged(" + QString::fromLatin1(room) + ", 2)";
        // Events are added up across polls because each log->take empties the log. Polling stops
        // once this room's entered state appears.
        EXPECT_TRUE(testsupport::WaitFor([&] {
            events += log->take();
            return events.contains(entered);
        }));
        EXPECT_TRUE(events.filter("RoomError").isEmpty()) << events.join('\n').toStdString();
        EXPECT_TRUE(events.filter("ServerText").isEmpty()) << events.join('\n').toStdString();
        // Cases where ONJOIN is refused or never given leave the value empty.
        EXPECT_EQ(QString::fromStdString(object.RoomPropertyBag("OnJoin").Item("OnJoin").Text()),
                  c.onJoin);
    }
    // Asked for by the user, the same refusal is an error.
    peer.takeNew();
    // This is the same 908 the fourth case fed silently, now sent for #r1 with no entering
    // question open, and it must raise one RoomError.
    const QStringList events = Feed({":ircx.test 908 alice #r1 ONJOIN :No permissions"});
    EXPECT_EQ(events.filter("RoomError").size(), 1) << events.join('\n').toStdString();
}

TEST_F(Ircx, OperationLines) {
    LogOnIrcx();
    CRoomObject room = EnterIrcx();
    peer.takeNew();
    // bob, a member of #t, is whispered to through the room, while zed, who is in no known room,
    // gets a plain PRIVMSG.
    control->SendPrivateMessage(0, CVariant::String("psst"), CVariant::StringArray({"bob", "zed"}));
    room.ChangeRoomProperty("Language", CVariant::String("French"));
    // A real newline in the value goes on the wire as backslash-n.
    room.ChangeRoomProperty("OnJoin", CVariant::String("Hi\nthere"));
    room.ChangeRoomProperty("Modes", CVariant::Long(0x02));
    room.SendRoomMessage(0x02, CVariant::String("x=1"));
    CItemBag query = control->NewItemBag();
    query.SetItem("Nickname", CVariant::String("carol"));
    // In IRCX a ban becomes an ACCESS DENY entry with a nick!*@* mask.
    room.BanMembers(query, 1);
    const Lines expected = {
        "WHISPER #t bob :psst",        "PRIVMSG zed :psst", "PROP #t LANGUAGE :French",
        "PROP #t ONJOIN :Hi\\nthere",  "MODE #t +h",        "DATA #t PARLEVOX.DATA :x=1",
        "ACCESS #t ADD DENY carol!*@*"};
    // The test waits until at least as many lines as expected have arrived, then compares them
    // all, in order.
    testsupport::WaitFor([&] { return peer.newCount() >= expected.size(); });
    EXPECT_EQ(peer.takeNew(), expected);
}

TEST_F(Ircx, Events) {
    LogOnIrcx();
    EnterIrcx();
    log->take();
    const QStringList events =
        Feed({":bob!b@h WHISPER #t alice :psst",
              ":bob!b@h WHISPER #t alice :\x01"
              "ACTION nods\x01",
              ":bob!b@h PROP #t LANGUAGE :German", ":bob!b@h DATA #t PARLEVOX.DATA :x=1",
              ":bob!b@h DATA #t OTHER.TAG :ignored", ":bob!b@h MODE #t +q carol",
              ":bob!b@h MODE #t +h"});
    // 160 is 32 (a whisper) plus the 0x80 (128) that marks an action. DATA with a tag other than
    // PARLEVOX.DATA produces no event. Old values come from what entry recorded.
    EXPECT_EQ(events, QStringList({"RoomMessageReceived(#t, bob, 32, psst)",
                                   "RoomMessageReceived(#t, bob, 160, nods)",
                                   "RoomPropertyChanged(#t, bob, Language, &English, &German)",
                                   "RoomMessageReceived(#t, bob, 2, x=1)",
                                   "MemberPropertyChanged(#t, carol, bob, Modes, &10240, &9472)",
                                   "RoomPropertyChanged(#t, bob, Modes, &0, &2)"}));
}

// The IRCX listing: LISTX with the query's terms, 813 ratings joined to the row before them,
// mode arguments that shift the numbers, a cut list told in the server pane.
TEST_F(Ircx, ListingByListx) {
    // An empty query sends a bare LISTX. A MinMemberCount of 21 is sent as the strict bound >20,
    // followed by 100000.
    LogOnIrcx();
    CItemBag all = control->NewItemBag();
    control->ListRooms(all);
    ASSERT_TRUE(peer.waitForLine("LISTX"));
    CItemBag big = control->NewItemBag();
    big.SetItem("MinMemberCount", CVariant::Long(21));
    control->ListRooms(big);
    ASSERT_TRUE(peer.waitForLine("LISTX >20 100000"));

    const QStringList events = Feed(
        {":ircx.test 811 alice :Start of ListX", ":ircx.test 812 alice %#Big +tn 30 50 :busy room",
         ":ircx.test 813 alice :PICS-1.1 rating",
         ":ircx.test 812 alice %#Keyed +ntk sesame 25 1797364677 :locked",
         ":ircx.test 812 alice %#Small +n 3 0 :below the least count",
         ":ircx.test 812 alice %#Last +mi 22 0 :", ":ircx.test 816 alice :Truncated channel list",
         ":ircx.test 812 alice %#Late +n 40 0 :waits for the next line",
         ":ircx.test 817 alice :End of channel list"});
    // The 813 rating joins the %#Big row before it, so each row is held until the next line shows
    // no rating follows. That is why %#Late is reported only on 817, after the ServerText for 816.
    // The key sesame shifts the numbers, so 25 stays the member count. %#Small, with 3 members, is
    // dropped as below the least count.
    EXPECT_EQ(events,
              QStringList({"RoomPropertiesReceived(null, {Name=%#Big, MemberCount=30, "
                           "Topic=busy room, Modes=32, MaxMemberCount=50, "
                           "PICS=PICS-1.1 rating})",
                           "RoomPropertiesReceived(null, {Name=%#Keyed, MemberCount=25, "
                           "Topic=locked, Modes=32})",
                           "RoomPropertiesReceived(null, {Name=%#Last, MemberCount=22, Topic=, "
                           "Modes=72, MaxMemberCount=0})",
                           "ServerTextReceived(0, Truncated channel list)",
                           "RoomPropertiesReceived(null, {Name=%#Late, MemberCount=40, "
                           "Topic=waits for the next line, Modes=0, MaxMemberCount=0})"}));
}

} // namespace
