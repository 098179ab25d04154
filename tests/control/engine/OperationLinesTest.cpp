/*
 * Checks the exact IRC lines the engine writes for room and session operations, and that calls
 * with unusable parameters write nothing. Each OperationRow pairs a name, an action run against
 * the control and an entered room, and the lines the peer must then receive.
 * SendsExactlyTheseLines logs on, enters #t with three members, runs the row's action and compares
 * every new line. The EngineFixture tests that follow cover what one row cannot: splitting long
 * text, refusal messages, calls that throw, ignoring a member, and flood control against a stepped
 * clock.
 */
#include "EngineFixture.h"

#include "chattypes/ChatModes.h"
#include "control/DispatchException.h"
#include "control/irc/IrcTextSplitter.h"

#include <functional>

namespace {

using Lines = QList<QByteArray>;
using Action = std::function<void(CMsChatPr&, CRoomObject&)>;

struct OperationRow {
    const char* name;
    Action action;
    Lines expected;
};

// GoogleTest picks up this overload to print a row in failure output; it prints only the name, not
// the std::function.
void PrintTo(const OperationRow& row, std::ostream* os) {
    *os << row.name;
}

CVariant S(const char* text) {
    return CVariant::String(text);
}

CVariant Nicks(std::vector<std::string> nicks) {
    return CVariant::StringArray(std::move(nicks));
}

class OperationLines : public EngineFixture, public ::testing::WithParamInterface<OperationRow> {};

TEST_P(OperationLines, SendsExactlyTheseLines) {
    LogOn();
    // The NAMES prefixes give alice @ and carol +, which sets the starting modes the mode rows
    // change from.
    CRoomObject room = Enter("#t", "@alice bob +carol");
    GetParam().action(*control, room);
    const Lines& expected = GetParam().expected;
    ASSERT_TRUE(peer.sync()); // every line the operation wrote has arrived
    EXPECT_EQ(peer.takeNew(), expected);
}

// Every item is stored as a string; the ban row reads Nickname from it to build the mask.
CItemBag Query(std::vector<std::pair<std::string, std::string>> items) {
    CItemBag bag = CItemBag::Make("Query");
    for (const auto& [name, value] : items)
        bag.SetItem(name, CVariant::String(value));
    return bag;
}

// The SendRoomMessage flag picks the wire form shown in each row: NOTICE, CTCP ACTION, SOUND, AWAY
// or DATA. Room Modes are a whole new value, so bits turned off and on can both come out in one
// MODE line, such as -t+si. The last argument names each test after its row, for example
// Irc/OperationLines.SendsExactlyTheseLines/Kick.
INSTANTIATE_TEST_SUITE_P(
    Irc, OperationLines,
    ::testing::Values(
        OperationRow{"Say",
                     [](auto&, auto& r) { r.SendRoomMessage(0, S("hello there")); },
                     {"PRIVMSG #t :hello there"}},
        OperationRow{"Notice",
                     [](auto&, auto& r) { r.SendRoomMessage(0x01, S("hear ye")); },
                     {"NOTICE #t :hear ye"}},
        OperationRow{"Action",
                     [](auto&, auto& r) { r.SendRoomMessage(0x80, S("waves")); },
                     {"PRIVMSG #t :\x01"
                      "ACTION waves\x01"}},
        OperationRow{"Thought",
                     [](auto&, auto& r) { r.SendRoomMessage(0x40, S("hmm")); },
                     {"PRIVMSG #t :\x01"
                      "ACTION thinks . o O ( hmm )\x01"}},
        OperationRow{"Sound",
                     [](auto&, auto& r) { r.SendRoomMessage(0x100, S("ding.wav hello you")); },
                     {"PRIVMSG #t :\x01SOUND ding.wav hello you\x01"}},
        OperationRow{"AwayNotice",
                     [](auto&, auto& r) { r.SendRoomMessage(0x200, S("AWAY : Gone Fishing")); },
                     {"NOTICE #t :\x01"
                      "AWAY : Gone Fishing\x01"}},
        OperationRow{"BackNotice",
                     [](auto&, auto& r) { r.SendRoomMessage(0x200, S("AWAY")); },
                     {"NOTICE #t :\x01"
                      "AWAY\x01"}},
        OperationRow{"Data",
                     [](auto&, auto& r) { r.SendRoomMessage(0x02, S("x=1")); },
                     {"NOTICE #t :\x01"
                      "DATA PARLEVOX.DATA x=1\x01"}},
        OperationRow{"LineBreaksMakeSeveralMessages",
                     [](auto&, auto& r) { r.SendRoomMessage(0, S("one\r\ntwo\nthree")); },
                     {"PRIVMSG #t :one", "PRIVMSG #t :two", "PRIVMSG #t :three"}},
        OperationRow{"ReferenceTextIsRead",
                     [](auto&, auto& r) { r.SendRoomMessage(0, CVariant::Reference(S("ref"))); },
                     {"PRIVMSG #t :ref"}},
        OperationRow{"WhisperAsPrivateMessages",
                     [](auto& c, auto&) {
                         // Several nicknames give one PRIVMSG each, in the order given.
                         c.SendPrivateMessage(0, S("psst"), Nicks({"bob", "carol"}));
                     },
                     {"PRIVMSG bob :psst", "PRIVMSG carol :psst"}},
        OperationRow{"Leave", [](auto&, auto& r) { r.LeaveRoom(); }, {"PART #t"}},
        OperationRow{"Invite", [](auto&, auto& r) { r.InviteUser("dave"); }, {"INVITE dave #t"}},
        OperationRow{"WhoIs",
                     [](auto&, auto& r) { r.QueryMemberProperty("Identity", S("bob")); },
                     {"WHOIS bob"}},
        OperationRow{"MakeHost",
                     [](auto&, auto& r) {
                         // Member Modes is a whole value: 0x0400 comes out as +o.
                         r.ChangeMemberProperty("Modes", CVariant::Long(0x0400), S("bob"));
                     },
                     {"MODE #t +o bob"}},
        OperationRow{"MakeHostWithVoice",
                     [](auto&, auto& r) {
                         // Adding 0x1000 also sets +v, and each mode letter repeats the nickname
                         // as its own argument.
                         r.ChangeMemberProperty("Modes", CVariant::Long(0x1400), S("bob"));
                     },
                     {"MODE #t +ov bob bob"}},
        OperationRow{"MakeParticipant",
                     [](auto&, auto& r) {
                         // For alice, who starts with @, 0x0800 comes out as -o.
                         r.ChangeMemberProperty("Modes", CVariant::Long(0x0800), S("alice"));
                     },
                     {"MODE #t -o alice"}},
        OperationRow{"TakeVoice",
                     [](auto&, auto& r) {
                         // A Short variant is accepted here just as a Long is.
                         r.ChangeMemberProperty("Modes", CVariant::Short(0x2000), S("carol"));
                     },
                     {"MODE #t -v carol"}},
        OperationRow{"BanFromRoom",
                     [](auto&, auto& r) {
                         // The Nickname item becomes the mask bob!*@*.
                         r.BanMembers(Query({{"Nickname", "bob"}}), 1);
                     },
                     {"MODE #t +b bob!*@*"}},
        OperationRow{"Kick",
                     [](auto&, auto& r) { r.KickMember("bob", S("bye now")); },
                     {"KICK #t bob :bye now"}},
        OperationRow{"RoomModes",
                     [](auto&, auto& r) { r.ChangeRoomProperty("Modes", CVariant::Long(0x28)); },
                     {"MODE #t +m"}},
        OperationRow{"RoomModesBothWays",
                     [](auto&, auto& r) { r.ChangeRoomProperty("Modes", CVariant::Long(0x44)); },
                     {"MODE #t -t+si"}},
        OperationRow{"Topic",
                     [](auto&, auto& r) { r.ChangeRoomProperty("Topic", S("new topic")); },
                     {"TOPIC #t :new topic"}},
        OperationRow{"Keyword",
                     [](auto&, auto& r) { r.ChangeRoomProperty("Keyword", S("sesame")); },
                     {"MODE #t +k sesame"}},
        OperationRow{"KeywordRemoved",
                     [](auto&, auto& r) { r.ChangeRoomProperty("Keyword", S("")); },
                     {"MODE #t -k *"}},
        OperationRow{
            "Limit",
            [](auto&, auto& r) { r.ChangeRoomProperty("MaxMemberCount", CVariant::Long(25)); },
            {"MODE #t +l 25"}},
        OperationRow{
            "NoLimit",
            [](auto&, auto& r) { r.ChangeRoomProperty("MaxMemberCount", CVariant::Long(0)); },
            {"MODE #t -l"}},
        OperationRow{"Nickname", [](auto& c, auto&) { c.ChangeNickname("bobby"); }, {"NICK bobby"}},
        OperationRow{"Away",
                     [](auto& c, auto&) { c.SetAway(1, S("Gone Fishing")); },
                     {"AWAY :Gone Fishing"}},
        OperationRow{"Back", [](auto& c, auto&) { c.SetAway(0, S("")); }, {"AWAY"}},
        OperationRow{"ListRooms", [](auto& c, auto&) { c.ListRooms(c.NewItemBag()); }, {"LIST"}},
        // Refused: no line reaches the wire.
        OperationRow{"InviteWithSpace", [](auto&, auto& r) { r.InviteUser("two words"); }, {}},
        OperationRow{"InviteEmpty", [](auto&, auto& r) { r.InviteUser(""); }, {}},
        OperationRow{
            "KickWithLineBreak", [](auto&, auto& r) { r.KickMember("x\r\nQUIT", S("")); }, {}},
        OperationRow{"NicknameWithSpace", [](auto& c, auto&) { c.ChangeNickname("a b"); }, {}},
        OperationRow{
            "WhisperToBadNick",
            [](auto& c, auto&) { c.SendPrivateMessage(0, S("x"), Nicks({"ok", "b\nad"})); },
            {}},
        OperationRow{"KeyWithSpace",
                     [](auto&, auto& r) { r.ChangeRoomProperty("Keyword", S("a key")); },
                     {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineFixture, LongTextIsSplitAtCharacterBoundaries) {
    LogOn();
    CRoomObject room = Enter("#t");
    QString text;
    // 300 repeats of the two characters give 600 characters, or 1500 UTF-8 bytes (é takes 2 bytes,
    // € takes 3), far more than one line holds.
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("é€");
    room.SendRoomMessage(0, CVariant::String(text.toStdString()));
    ASSERT_TRUE(peer.sync());
    QString joined;
    for (const QByteArray& line : peer.takeNew()) {
        // relayed as ":alice!~alice@127.0.0.1 " + line + CR LF
        EXPECT_LE(line.size() + 24 + 2, 512) << line.size();
        ASSERT_TRUE(line.startsWith("PRIVMSG #t :"));
        // 12 is the length of "PRIVMSG #t :".
        const QByteArray text = line.mid(12);
        // every piece is whole UTF-8
        EXPECT_EQ(QString::fromUtf8(text).toUtf8(), text);
        joined += QString::fromUtf8(text);
    }
    // Joining the pieces must give back the whole text, with nothing lost or repeated.
    EXPECT_EQ(joined, text);
}

// A server that renames the user to an endless nickname leaves no room in the relayed line:
// the text then fills the line the client sends (never one character per line), and where even
// that line has no room the text is refused with a message.
TEST_F(EngineFixture, EndlessNicknameStillSendsWholeLines) {
    LogOn();
    CRoomObject room = Enter("#t");
    // 600 bytes of nickname is more than one 512-byte line can hold, so the relayed line has no
    // room left for text.
    const QByteArray longNick(600, 'n');
    peer.send(":alice!~alice@127.0.0.1 NICK :" + longNick);
    ASSERT_TRUE(log->waitForPrefix("UserPropertyChanged(alice, Nickname"));
    log->take();
    const std::string text = "a typed line of ordinary length, sent as it is";
    room.SendRoomMessage(0, CVariant::String(text));
    room.SendRoomMessage(0, CVariant::String(std::string(900, 'x')));
    ASSERT_TRUE(peer.sync());
    const QList<QByteArray> sent = peer.takeNew();
    // The ordinary text goes out as one line, and the 900 x's need two, since each line is capped
    // at 510 bytes before CR LF.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.at(0), "PRIVMSG #t :" + QByteArray::fromStdString(text));
    for (const QByteArray& line : sent.mid(1))
        EXPECT_LE(line.size() + 2, 512);
    // Taking the 12-byte prefix off each of the two lines leaves exactly the 900 x's.
    EXPECT_EQ(sent.at(1).size() + sent.at(2).size() - 2 * 12, 900);

    // This message is refused: a ServerTextReceived carrying kNoRoomForText is logged, and no line
    // is written.
    control->SendPrivateMessage(0, S("hi"), Nicks({std::string(490, 'b')}));
    ASSERT_TRUE(log->waitForPrefix("ServerTextReceived"));
    EXPECT_EQ(log->take(), QStringList({QStringLiteral("ServerTextReceived(4, ") +
                                        QString::fromLatin1(kNoRoomForText) + ")"}));
    ASSERT_TRUE(peer.sync());
    EXPECT_TRUE(peer.takeNew().isEmpty());
}

TEST_F(EngineFixture, RefusedParametersRaiseErrorEvents) {
    LogOn();
    CRoomObject room = Enter("#t");
    room.InviteUser("two words");
    control->ChangeNickname("a b");
    // Each refusal is reported as an event rather than thrown. The invite becomes a RoomError for
    // #t, and the nickname change becomes server text.
    ASSERT_TRUE(log->waitForPrefix("ServerTextReceived(4"));
    EXPECT_EQ(log->take(),
              QStringList({"RoomError(#t, 10102, \"two words\" is not a nickname.)",
                           "ServerTextReceived(4, \"a b\" cannot be used as a nickname.)"}));
}

TEST_F(EngineFixture, BadRoomNameIsRefusedAndTheRoomDropped) {
    LogOn();
    CRoomObject room = control->RoomCollection().AddRoom(CVariant::Long(1), S("k2"));
    // The space in the name gets it refused before any JOIN, and the room drops back to state 0
    // after the error.
    room.EnterRoom(S("#bad room"), S(""));
    ASSERT_TRUE(log->waitForPrefix("RoomStateChanged"));
    EXPECT_EQ(
        log->take(),
        QStringList({"RoomError(#bad room, 10102, \"#bad room\" cannot be used as a room name.)",
                     "RoomStateChanged(#bad room, 0)"}));
}

TEST_F(EngineFixture, UnsupportedPropertiesAreFailedCalls) {
    LogOn();
    CRoomObject room = Enter("#t");
    // Properties the plain IRC engine does not handle throw CDispatchException. Topic is readable,
    // and its bag also carries the room's Modes of 0x20.
    EXPECT_THROW(room.ChangeRoomProperty("OnJoin", S("hi")), CDispatchException);
    EXPECT_THROW(room.RoomPropertyBag("Language"), CDispatchException);
    EXPECT_THROW(room.ChangeMemberProperty("Identity", CVariant::Long(1), S("bob")),
                 CDispatchException);
    const CItemBag bag = room.RoomPropertyBag("Topic");
    EXPECT_EQ(bag.HasItem("Topic"), 1);
    EXPECT_EQ(bag.Item("Modes").ToLong(), 0x20);
    // Once the #t2 entry is removed, the kept object is stale, so even RoomName throws.
    control->RoomCollection().RemoveRoom(S("#t2"));
    EXPECT_THROW(room.RoomName(), CDispatchException);
}

TEST_F(EngineFixture, IgnoringAMemberDropsTheirMessages) {
    LogOn();
    CRoomObject room = Enter("#t");
    // Bit 0x0001 is added to bob's Modes, and the logged change shows 10240 becoming 10241, with
    // alice as the one who changed it. After that, bob's message is dropped and carol's passes.
    room.ChangeMemberProperty("Modes", CVariant::Long(0x0001), S("bob"));
    ASSERT_TRUE(log->waitForPrefix("MemberPropertyChanged"));
    EXPECT_EQ(log->take(),
              QStringList({"MemberPropertyChanged(#t, bob, alice, Modes, &10240, &10241)"}));
    peer.send(":bob!b@h PRIVMSG #t :you cannot hear me");
    peer.send(":carol!c@h PRIVMSG #t :but me");
    ASSERT_TRUE(log->waitForPrefix("RoomMessageReceived"));
    EXPECT_EQ(log->take(), QStringList({"RoomMessageReceived(#t, carol, 0, but me)"}));
}

// Flood control: a burst goes out at once, the rest one per interval of the stepped clock.
TEST_F(EngineFixture, FloodControlSpacesABurst) {
    CControlOptions options = Options();
    options.floodBurst = 5;
    options.floodIntervalMs = 2200;
    Make(options);
    LogOn();
    CRoomObject room = Enter("#t");
    nowMs += 60000; // the bucket refills completely
    for (int i = 0; i < 8; ++i)
        room.SendRoomMessage(0, CVariant::String("line " + std::to_string(i)));
    ASSERT_TRUE(peer.sync()); // the PONG goes ahead of the queue, so the queued lines stay

    // With a burst of 5, the first five of the eight lines leave at once and three wait in the
    // queue.
    EXPECT_EQ(peer.takeNew().size(), 5);
    EXPECT_EQ(control->Session().queuedLineCount(), 3);
    // PONG skips the queue.
    peer.send("PING :now");
    ASSERT_TRUE(peer.waitForLine("PONG now"));
    EXPECT_EQ(peer.takeNew(), Lines({"PONG now"}));
    nowMs += 2200;
    control->Session().writeAllowedLines();
    EXPECT_TRUE(peer.waitForLine("PRIVMSG #t :line 5"));
    ASSERT_TRUE(peer.sync());
    EXPECT_EQ(peer.takeNew(), Lines({"PRIVMSG #t :line 5"}));
    // Disconnecting drops what waits.
    control->Disconnect();
    // The two lines still queued (3 minus the one sent) are thrown away, not written.
    EXPECT_EQ(control->Session().queuedLineCount(), 0);
}

} // namespace
