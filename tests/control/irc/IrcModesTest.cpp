/*
 * Tests IrcModes. MemberModeChanges compares a member's current status characters with a requested
 * MemberMode bit set, and returns the PREFIX letters to add or remove, limited to those the
 * server's PREFIX offers. MemberModeLines then packs such changes into MODE parameter lists for
 * one nick: signs are grouped and each list is capped at the server's MODES limit. The Word helper
 * flattens a change list so a whole diff can be compared as one string.
 */
#include "control/irc/IrcModes.h"

#include "IrcTestPrinters.h"

#include "chattypes/ChatModes.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The letters of a change list as one mode word: "+o-v".
QString Word(const QList<IrcModeChange>& changes) {
    // Writes a sign before every letter, even when the sign repeats, so the order and direction of
    // each change stay visible.
    QString word;
    for (const IrcModeChange& change : changes)
        word += (change.adding ? QLatin1Char('+') : QLatin1Char('-')) + QString(change.letter);
    return word;
}

struct DiffRow {
    const char* name;
    const char* prefix; // the server's PREFIX token
    // The status characters the member holds now, such as "@+".
    const char* symbols;
    std::int32_t requested;
    const char* changes;
};

void PrintTo(const DiffRow& row, std::ostream* os) {
    *os << row.name;
}

constexpr const char* kFull = "(qaohv)~&@%+";
constexpr const char* kPlain = "(ov)@+";

// Host maps to 'o', Voice to 'v' and Owner to 'q', where PREFIX offers 'q'. A letter already held
// is not added again. Participant removes every operator status held, meaning q, a, o and h, but
// leaves 'v' unless NoVoice is also set. Bits with no PREFIX letter, such as Away, Ignored and
// Sysop, produce no changes.
const std::vector<DiffRow> diffRows = {
    {"HostWhenNotHeld", kPlain, "", MemberMode::Host, "+o"},
    {"HostAlreadyHeld", kPlain, "@", MemberMode::Host, ""},
    {"VoiceWhenNotHeld", kPlain, "@", MemberMode::Voice, "+v"},
    {"NoVoiceRemovesVoice", kPlain, "+", MemberMode::NoVoice, "-v"},
    {"NoVoiceWithoutVoiceIsNothing", kPlain, "@", MemberMode::NoVoice, ""},
    {"OwnerWhereOffered", kFull, "@", MemberMode::Owner, "+q"},
    {"OwnerNotOfferedIsLeftOut", kPlain, "", MemberMode::Owner, ""},
    {"OwnerAndHostBothMissing", kFull, "", MemberMode::Owner | MemberMode::Host, "+q+o"},
    {"ParticipantClearsEveryOperatorStatus", kFull, "~&@%+", MemberMode::Participant, "-q-a-o-h"},
    {"ParticipantOnPlainServer", kPlain, "@+", MemberMode::Participant, "-o"},
    {"ParticipantKeepsVoiceUnlessAsked", kFull, "@+", MemberMode::Participant | MemberMode::NoVoice,
     "-o-v"},
    {"HostAndVoiceTogether", kFull, "", MemberMode::Host | MemberMode::Voice, "+o+v"},
    {"OtherBitsAskForNoLetters", kFull, "@",
     MemberMode::Away | MemberMode::Ignored | MemberMode::Sysop, ""},
};

class MemberModeDiff : public testing::TestWithParam<DiffRow> {};

TEST_P(MemberModeDiff, GivesTheLettersToChange) {
    const DiffRow& row = GetParam();
    // Only PREFIX is set from the row; every other token keeps its default.
    const IrcIsupport isupport =
        IsupportParseTokens({QStringLiteral("PREFIX=") + QString::fromLatin1(row.prefix)});
    EXPECT_EQ(Word(IrcModes::MemberModeChanges(QString::fromLatin1(row.symbols), row.requested,
                                               isupport)),
              QString::fromLatin1(row.changes));
}

INSTANTIATE_TEST_SUITE_P(Modes, MemberModeDiff, testing::ValuesIn(diffRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Modes, MemberModeLinesGroupSignsAndSplitByTheServersLimit) {
    const QList<IrcModeChange> changes = {{false, QLatin1Char('q'), {}},
                                          {false, QLatin1Char('o'), {}},
                                          {true, QLatin1Char('v'), {}},
                                          {true, QLatin1Char('h'), {}}};
    using Lines = QList<QStringList>;
    // With a limit of 3, the first list holds "-qo+v" and the nick once per letter, and the fourth
    // change starts a new list. A limit of 0 gives one change per list. No changes give no lists.
    EXPECT_EQ(IrcModes::MemberModeLines(changes, QStringLiteral("bob"), 3),
              Lines({{"-qo+v", "bob", "bob", "bob"}, {"+h", "bob"}}));
    EXPECT_EQ(IrcModes::MemberModeLines(changes, QStringLiteral("bob"), 0),
              Lines({{"-q", "bob"}, {"-o", "bob"}, {"+v", "bob"}, {"+h", "bob"}}));
    EXPECT_TRUE(IrcModes::MemberModeLines({}, QStringLiteral("bob"), 3).isEmpty());
}

} // namespace
