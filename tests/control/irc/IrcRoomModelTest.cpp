/*
 * Drives IrcRoomModel with raw IRC lines parsed by ParseIrcLine, then checks the events each line
 * yields and the tracked rooms afterwards. Both are rendered as one line of text, so a table row
 * can state them. ModelSetup builds the common start: ISUPPORT, our own nick and two entered
 * rooms. Its apply turns lines into event texts, and state describes every room in the model's
 * order. The parameterised table covers joins, parts, kicks, quits, renames, modes and away marks,
 * and separate tests cover entering from scratch, changing case mapping, ignoring and forgetting
 * all rooms.
 */
#include "control/irc/IrcRoomModel.h"

#include "IrcTestPrinters.h"

#include "chattypes/ChatModes.h"
#include "control/irc/IrcParser.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Kind = IrcRoomEvent::Kind;

// Names every member-mode bit set in bits, in the table's order, joined by '+'. Participant with
// voice gives "participant+voice", and no bits gives an empty string, which is why an own-mode
// change from nothing reads "OwnModes alice:  -> sysop".
QString BitsText(std::int32_t bits) {
    static const std::vector<std::pair<std::int32_t, const char*>> names = {
        {MemberMode::Owner, "owner"},
        {MemberMode::Host, "host"},
        {MemberMode::Participant, "participant"},
        {MemberMode::Voice, "voice"},
        {MemberMode::NoVoice, "novoice"},
        {MemberMode::Away, "away"},
        {MemberMode::Sysop, "sysop"},
        {MemberMode::Ignored, "ignored"},
        {MemberMode::NotIgnored, "notignored"}};
    QStringList words;
    for (const auto& [bit, name] : names) {
        if (bits & bit)
            words << QString::fromLatin1(name);
    }
    return words.join(QLatin1Char('+'));
}

// Yields the room name with a trailing space, or nothing for an event without a room, so formats
// such as "%1%2" and "%1by" read the same either way.
QString RoomName(const IrcRoomEvent& e) {
    return e.room ? e.room->name + QLatin1Char(' ') : QString();
}

// One event as the table writes it.
QString Describe(const IrcRoomEvent& e) {
    const QString room = RoomName(e);
    switch (e.kind) {
    case Kind::Entered:
        return QStringLiteral("Entered ") + e.room->name;
    case Kind::Left:
        return QStringLiteral("Left ") + e.room->name;
    case Kind::MemberJoined:
        return QStringLiteral("MemberJoined ") + room + e.nickname;
    case Kind::MemberLeft:
        return QStringLiteral("MemberLeft ") + room + e.nickname;
    case Kind::MemberKicked:
        return QStringLiteral("MemberKicked %1%2 by %3: %4").arg(room, e.nickname, e.by, e.text);
    case Kind::OwnRenamed:
        return QStringLiteral("OwnRenamed %1 -> %2").arg(e.nickname, e.text);
    case Kind::MemberRenamed:
        return QStringLiteral("MemberRenamed %1%2 -> %3").arg(room, e.nickname, e.text);
    case Kind::OwnModes:
        return QStringLiteral("OwnModes %1: %2 -> %3")
            .arg(e.nickname, BitsText(e.oldValue), BitsText(e.newValue));
    case Kind::MemberModes:
        return QStringLiteral("MemberModes %1%2 by %3: %4 -> %5")
            .arg(room, e.nickname, e.by, BitsText(e.oldValue), BitsText(e.newValue));
    // Room mode and limit values print as plain integers, filled one after another once the room
    // and the setter are in.
    case Kind::RoomModes:
        return QStringLiteral("RoomModes %1by %2: %3 -> %4")
            .arg(room, e.by)
            .arg(e.oldValue)
            .arg(e.newValue);
    case Kind::RoomLimit:
        return QStringLiteral("RoomLimit %1by %2: %3 -> %4")
            .arg(room, e.by)
            .arg(e.oldValue)
            .arg(e.newValue);
    case Kind::RoomProperties:
        return QStringLiteral("RoomProperties ") + e.room->name;
    // The listing keeps the order the model gives its members, each with its prefix symbols in
    // front of the nickname.
    case Kind::NamesListed: {
        QStringList names;
        for (const IrcMember& member : e.members)
            names << member.symbols + member.nickname;
        return QStringLiteral("NamesListed %1%2").arg(room, names.join(QLatin1Char(' ')));
    }
    }
    return {};
}

// A tracked room as the table writes it: "#a: @alice bob +carol", members sorted by name.
QString Describe(const CIrcRoom& room) {
    QStringList members;
    for (const IrcMember& member : room.members)
        members << member.symbols + member.nickname;
    // Sorting makes the text independent of the order the member container yields. The key skips
    // leading non-alphanumerics and lowers case, so "@alice", "bob" and "+carol" sort as alice,
    // bob, carol.
    std::sort(members.begin(), members.end(), [](const QString& a, const QString& b) {
        auto bare = [](const QString& s) {
            qsizetype i = 0;
            while (i < s.size() && !s.at(i).isLetterOrNumber())
                ++i;
            return s.mid(i).toLower();
        };
        return bare(a) < bare(b);
    });
    return room.name + QStringLiteral(": ") + members.join(QLatin1Char(' '));
}

// A parse failure is reported together with the raw text, and a default IrcMessage goes on, so one
// bad line does not stop the rest of the test.
IrcMessage Line(const char* raw) {
    const auto parsed = ParseIrcLine(QByteArrayView(raw));
    EXPECT_TRUE(parsed) << raw;
    return parsed.value_or(IrcMessage{});
}

// A model logged on as alice, inside #a (@alice bob +carol) and #b (alice bob dave), on a
// server with owner/admin/host/half-op/voice and rfc1459 case folding.
class ModelSetup {
public:
    ModelSetup() {
        // ISUPPORT is set before any room is tracked, so names are keyed under rfc1459 folding
        // from the start. Switching the mapping later needs rekeyRooms, as
        // CaseMappingFromIsupportRefoldsKnownNames shows.
        model.setIsupport(IsupportParse(
            Line(":srv 005 alice PREFIX=(qaohv)~&@%+ CHANMODES=beI,k,l,imnpst CHANTYPES=#& "
                 "CASEMAPPING=rfc1459 :are supported")));
        model.setMe(QStringLiteral("alice"));
        enter("#a", ":srv 353 alice = #a :@alice bob +carol");
        enter("#b", ":srv 353 alice = #b :alice bob dave");
    }

    // Tracks a fresh room and plays the server's side of entering it: our own JOIN, one NAMES
    // reply and its end. The events are discarded. Tracking comes first so that the JOIN meets a
    // known room.
    std::shared_ptr<CIrcRoom> enter(const char* name, const char* names) {
        auto room = std::make_shared<CIrcRoom>();
        model.track(room, QString::fromLatin1(name));
        model.apply(Line(QByteArray(":alice!al@host JOIN ") + name));
        model.apply(Line(names));
        model.apply(Line(QByteArray(":srv 366 alice ") + name + " :End of NAMES"));
        return room;
    }

    // Lines go to the model one at a time, so a row sees events in line order, and within one line
    // in the order the model returns them.
    QStringList apply(const std::vector<const char*>& lines) {
        QStringList events;
        for (const char* raw : lines) {
            for (const IrcRoomEvent& e : model.apply(Line(raw)))
                events << Describe(e);
        }
        return events;
    }

    // Rooms come in the order orderedRooms gives, which is the entering order, so #a precedes #b.
    QStringList state() const {
        QStringList rooms;
        for (const auto& room : model.orderedRooms())
            rooms << Describe(*room);
        return rooms;
    }

    IrcRoomModel model;
};

// One table case: the lines fed to a fresh ModelSetup, the events they must produce and the rooms
// afterwards.
struct ModelRow {
    const char* name;
    std::vector<const char*> lines;
    QStringList events;
    QStringList state; // every tracked room afterwards
};

void PrintTo(const ModelRow& row, std::ostream* os) {
    *os << row.name;
}

// The state ModelSetup leaves behind, for rows that change no member list.
const QStringList kBoth = {"#a: @alice bob +carol", "#b: alice bob dave"};

// Worked from ModeWithSeveralMembers: "+ov-v bob bob carol" pairs each mode letter with the next
// nick. So bob gains op and voice (participant+novoice -> host+voice, shown as "@+bob") and carol
// loses voice. Lines about unknown nicks, untracked rooms or other users' user modes produce no
// event, yet a kick of an unknown nick is still reported.
const std::vector<ModelRow> modelRows = {
    {"OthersJoinIsReportedWithIdentity",
     {":erin!e@h JOIN #a"},
     {"MemberJoined #a erin"},
     {"#a: @alice bob +carol erin", "#b: alice bob dave"}},
    {"OwnJoinOfAnEnteredRoomChangesNothing", {":alice!al@host JOIN #a"}, {}, kBoth},
    {"JoinOfAnUntrackedRoomIsIgnored", {":erin!e@h JOIN #zz"}, {}, kBoth},
    {"OthersPartRemovesTheMember",
     {":bob!b@h PART #a :bye"},
     {"MemberLeft #a bob"},
     {"#a: @alice +carol", "#b: alice bob dave"}},
    {"PartOfUnknownMemberIsSilent", {":zed!z@h PART #a"}, {}, kBoth},
    {"OwnPartLeavesTheRoom", {":alice!al@host PART #a"}, {"Left #a"}, {"#b: alice bob dave"}},
    {"OwnPartMatchesWithoutCase", {":ALICE!al@host PART #A"}, {"Left #a"}, {"#b: alice bob dave"}},
    {"KickOfOtherRemovesTheMember",
     {":alice!al@host KICK #a carol :behave"},
     {"MemberKicked #a carol by alice: behave"},
     {"#a: @alice bob", "#b: alice bob dave"}},
    {"KickOfSelfLeavesTheRoom",
     {":bob!b@h KICK #b alice :out"},
     {"MemberKicked #b alice by bob: out", "Left #b"},
     {"#a: @alice bob +carol"}},
    {"KickOfUnknownMemberIsStillReported",
     {":alice!al@host KICK #a zed :who"},
     {"MemberKicked #a zed by alice: who"},
     kBoth},
    {"QuitRemovesTheMemberFromEveryRoom",
     {":bob!b@h QUIT :gone"},
     {"MemberLeft #a bob", "MemberLeft #b bob"},
     {"#a: @alice +carol", "#b: alice dave"}},
    {"QuitOfUnknownNickIsSilent", {":zed!z@h QUIT :gone"}, {}, kBoth},
    {"NickRenamesInEveryRoom",
     {":Bob!b@h NICK robert"},
     {"MemberRenamed #a Bob -> robert", "MemberRenamed #b Bob -> robert"},
     {"#a: @alice +carol robert", "#b: alice dave robert"}},
    {"NickFoldsRfc1459Brackets",
     {":erin!e@h JOIN #a", ":ERIN!e@h NICK [x]", ":{X}!e@h PART #a"},
     {"MemberJoined #a erin", "MemberRenamed #a ERIN -> [x]", "MemberLeft #a {X}"},
     kBoth},
    {"OwnNickRenamesUsFirst",
     {":alice!al@host NICK alicia"},
     {"OwnRenamed alice -> alicia", "MemberRenamed #a alice -> alicia",
      "MemberRenamed #b alice -> alicia"},
     {"#a: @alicia bob +carol", "#b: alicia bob dave"}},
    {"ModeWithSeveralMembers",
     {":alice!al@host MODE #a +ov-v bob bob carol"},
     {"MemberModes #a bob by alice: participant+novoice -> host+voice",
      "MemberModes #a carol by alice: participant+voice -> participant+novoice"},
     {"#a: @alice @+bob carol", "#b: alice bob dave"}},
    {"ModeOfUnknownNickIsSkipped",
     {":alice!al@host MODE #a +o-v zed carol"},
     {"MemberModes #a carol by alice: participant+voice -> participant+novoice"},
     {"#a: @alice bob carol", "#b: alice bob dave"}},
    {"ModeThatChangesNothingIsSilent", {":alice!al@host MODE #a +v carol"}, {}, kBoth},
    {"ModeOfRoomBitsAndLimit",
     {":alice!al@host MODE #a +ml 10", ":alice!al@host MODE #a -l"},
     {"RoomModes #a by alice: 0 -> 8", "RoomLimit #a by alice: 0 -> 10",
      "RoomLimit #a by alice: 10 -> 0"},
     kBoth},
    {"OwnUserModeMakesUsSysop",
     {":alice MODE alice +iwo", ":alice MODE alice -o"},
     {"OwnModes alice:  -> sysop", "OwnModes alice: sysop -> "},
     kBoth},
    {"UserModeOfSomeoneElseIsIgnored", {":bob MODE bob +o"}, {}, kBoth},
    {"AwayNotifyMarksEveryRoom",
     {":dave!d@h AWAY :lunch", ":dave!d@h AWAY"},
     {"MemberModes #b dave by dave: participant+novoice -> participant+novoice+away",
      "MemberModes #b dave by dave: participant+novoice+away -> participant+novoice"},
     kBoth},
    {"ChannelModeIsReplacesTheRoomModes",
     {":srv 324 alice #a +ntl 25"},
     {"RoomProperties #a"},
     kBoth},
    {"LinesForTheRoomAfterLeavingAreIgnored",
     {":alice!al@host PART #a", ":bob!b@h PART #a", ":alice!al@host MODE #a +v bob"},
     {"Left #a"},
     {"#b: alice bob dave"}},
};

class RoomModelLines : public testing::TestWithParam<ModelRow> {};

// Each row starts from its own ModelSetup, so rows never see each other's changes.
TEST_P(RoomModelLines, ChangeRoomsAndReportIt) {
    const ModelRow& row = GetParam();
    ModelSetup setup;
    EXPECT_EQ(setup.apply(row.lines), row.events);
    EXPECT_EQ(setup.state(), row.state);
}

INSTANTIATE_TEST_SUITE_P(RoomModel, RoomModelLines, testing::ValuesIn(modelRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts without ISUPPORT or any entered room and tracks "#Room" while the server answers for
// "#room". The room is therefore found case-insensitively and takes the server's spelling.
TEST(RoomModel, EnteringReportsUsFirstAndHoldsEarlyJoinsForTheListing) {
    IrcRoomModel model;
    model.setMe(QStringLiteral("alice"));
    auto room = std::make_shared<CIrcRoom>();
    model.track(room, QStringLiteral("#Room"));
    // Tracking alone leaves the room in Joining until the JOIN and the NAMES arrive.
    EXPECT_EQ(room->phase, CIrcRoom::Phase::Joining);
    QStringList events;
    // erin joins between our JOIN and the end of NAMES, and frank joins after it.
    for (const char* raw : {":alice!al@host JOIN #room", ":erin!e@h JOIN #room",
                            ":srv 353 alice = #room :bob @alice", ":srv 353 alice = #room :+carol",
                            ":srv 366 alice #room :End of NAMES", ":frank!f@h JOIN #room"}) {
        for (const IrcRoomEvent& e : model.apply(Line(raw)))
            events << Describe(e);
    }
    // Before the listing ends a newcomer waits in it; after, it is reported on its own.
    EXPECT_EQ(events, QStringList({"Entered #room", "NamesListed #room @alice erin bob +carol",
                                   "MemberJoined #room frank"}));
    EXPECT_EQ(room->phase, CIrcRoom::Phase::Inside);
    EXPECT_EQ(room->name, QStringLiteral("#room")); // as the server spells it
    // Our identity comes from the prefix of our own JOIN.
    EXPECT_EQ(room->members.value(QStringLiteral("alice")).identity, QStringLiteral("al@host"));
    EXPECT_EQ(model.trackedRoom(QStringLiteral("#ROOM")), room);
}

TEST(RoomModel, CaseMappingFromIsupportRefoldsKnownNames) {
    ModelSetup setup;
    // Under ascii, [ and { are different letters; the members are keyed anew.
    setup.model.setIsupport(IsupportParseTokens({"CASEMAPPING=ascii"}, setup.model.isupport()));
    // The new ISUPPORT is built on the current one, so PREFIX and the rest stay, and rekeyRooms
    // refolds the existing member keys under ascii.
    setup.model.rekeyRooms();
    // Under ascii "{x}" no longer matches "[x]", so its PART is silent. "[X]" still matches
    // because letters fold, so only three events result.
    EXPECT_EQ(
        setup.apply(
            {":erin!e@h JOIN #a", ":erin!e@h NICK [x]", ":{x}!e@h PART #a", ":[X]!e@h PART #a"}),
        QStringList({"MemberJoined #a erin", "MemberRenamed #a erin -> [x]", "MemberLeft #a [X]"}));
}

TEST(RoomModel, IgnoringChangesTheMemberBitsAndFollowsRenames) {
    ModelSetup setup;
    const auto room = setup.model.trackedRoom(QStringLiteral("#a"));
    QStringList events;
    // "BOB" is folded to find bob, and the change is reported as a member-mode event set by the
    // given nick.
    for (const IrcRoomEvent& e :
         setup.model.setIgnored(room, QStringLiteral("BOB"), true, QStringLiteral("alice")))
        events << Describe(e);
    EXPECT_EQ(events, QStringList({"MemberModes #a bob by alice: participant+novoice -> "
                                   "participant+novoice+ignored"}));
    // After the rename the mark belongs to robert, and bob no longer matches.
    setup.apply({":bob!b@h NICK robert"});
    EXPECT_TRUE(setup.model.isIgnored(QStringLiteral("Robert")));
    EXPECT_FALSE(setup.model.isIgnored(QStringLiteral("bob")));
    // Lifting it reports the "no longer ignored" bit; lifting it again changes nothing.
    events.clear();
    // The ignored bit is swapped for notignored rather than only cleared, and the second pass
    // finds nothing left to change.
    for (int i = 0; i < 2; ++i) {
        for (const IrcRoomEvent& e :
             setup.model.setIgnored(room, QStringLiteral("robert"), false, QStringLiteral("alice")))
            events << Describe(e);
    }
    EXPECT_EQ(events, QStringList({"MemberModes #a robert by alice: participant+novoice+ignored "
                                   "-> participant+novoice+notignored"}));
    EXPECT_FALSE(setup.model.isIgnored(QStringLiteral("robert")));
}

TEST(RoomModel, ForgetAllLeavesEveryRoomInEnteringOrder) {
    ModelSetup setup;
    QStringList names;
    // forgetAll hands back each room it dropped, already reset to Idle with no members, and leaves
    // the model tracking none.
    for (const auto& room : setup.model.forgetAll()) {
        names << room->name;
        EXPECT_EQ(room->phase, CIrcRoom::Phase::Idle);
        EXPECT_TRUE(room->members.isEmpty());
    }
    EXPECT_EQ(names, QStringList({"#a", "#b"}));
    EXPECT_TRUE(setup.model.orderedRooms().isEmpty());
}

} // namespace
