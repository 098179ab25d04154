// The member and server commands through the whole client (view, dialogs, control engine)
// against real IRC servers on loopback, with the other users played by raw clients that see
// each change as any other client would.
#include "LineRelay.h"
#include "QuickControl.h"
#include "support/IrcServers.h"
#include "support/RawIrcClient.h"
#include "support/TempConfigHome.h"
#include "support/WaitFor.h"

#include "app/GabbexView.h"
#include "chat/BanDlg.h"
#include "chat/ChatParts.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/InviteDlg.h"
#include "chat/KickDlg.h"
#include "chat/LogonDlg.h"
#include "chat/MemberListCtrl.h"
#include "chat/MemberModes.h"
#include "chat/NicknameDlg.h"
#include "chat/RoomTabs.h"
#include "chattypes/ChatModes.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "display/InputREdit.h"
#include "resources/ResourceIds.h"
#include "settings/ChatSettings.h"
#include "settings/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

using testsupport::RawIrcClient;
using testsupport::WaitFor;

enum class ServerKind { Ngircd, Inspircd };

// gtest finds this overload by argument-dependent lookup and uses it to print the parameter in
// failure messages.
void PrintTo(ServerKind kind, std::ostream* os) {
    *os << (kind == ServerKind::Ngircd ? "ngircd" : "inspircd");
}

// A raw client whose received lines are looked through in order: each wait starts after the
// line the last one found, while the client under test keeps running.
class Watcher {
public:
    explicit Watcher(RawIrcClient& client) : client(client) {}

    // Each poll calls waitForLine for 20 ms with a matcher that never accepts, then scans
    // received() from next. next moves past every line examined, matched or not, and past the
    // match too. Example: with received = [JOIN, MODE +o, MODE -o], a search for "+o" leaves next
    // at 2, so a later search only looks at index 2 onward. If nothing matches within timeoutMs,
    // found stays empty and an empty array is returned.
    QByteArray Sees(const std::function<bool(const QByteArray&)>& match, int timeoutMs = 10000) {
        QByteArray found;
        WaitFor(
            [&] {
                client.waitForLine([](const QByteArray&) { return false; }, 20);
                const QList<QByteArray>& lines = client.received();
                for (; next < lines.size(); ++next) {
                    if (match(lines.at(next))) {
                        found = lines.at(next++);
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }
    // A line with this command whose text holds every one of the words.
    QByteArray Sees(const QByteArray& command, const QList<QByteArray>& words,
                    int timeoutMs = 10000) {
        // Each word is a plain substring anywhere in the raw line, so neither the order of the
        // words nor their position is checked.
        return Sees(
            [&](const QByteArray& line) {
                if (RawIrcClient::commandOf(line) != command)
                    return false;
                for (const QByteArray& word : words) {
                    if (!line.contains(word))
                        return false;
                }
                return true;
            },
            timeoutMs);
    }

private:
    // The watched client is referenced, not owned, so it must outlive the Watcher; the tests
    // declare it first.
    RawIrcClient& client;
    // Index in received() of the first line not yet examined by any Sees.
    qsizetype next = 0;
};

// Each test gets a fresh server of the parameter's kind, a relay in front of it, and a view logged
// on as alice through that relay. view is declared after server and relay, so it is destroyed
// before them.
class MemberOperationsOnServer : public ::testing::TestWithParam<ServerKind> {
protected:
    testsupport::TempConfigHome home;
    std::unique_ptr<testsupport::IrcServer> server;
    std::unique_ptr<LineRelay> relay;
    CChatSettings settings;
    CCommandTable commands;
    std::unique_ptr<CGabbexView> view;
    std::vector<QString> messages;
    // The text typed into the next dialog's edit.
    QString typed;
    // Set by the ban test for each case. Answer runs it on a ban dialog when it is set; otherwise
    // the dialog is accepted as it opens.
    std::function<void(CBanDlg&)> banFields;

    // The order matters. The relay needs server->port(), and it must be listening before Create,
    // because Answer fills the logon dialog with relay->port().
    void SetUp() override {
        if (GetParam() == ServerKind::Ngircd)
            server = std::make_unique<testsupport::NgircdServer>();
        else
            server = std::make_unique<testsupport::InspircdServer>();
        PARLEVOX_START_IRC_SERVER(*server);
        relay = std::make_unique<LineRelay>(server->port());
        ASSERT_TRUE(relay->listen());
        ASSERT_TRUE(NoHelpAtStart());
        view = std::make_unique<CGabbexView>(settings, commands, nullptr, QuickControl);
        view->Prompter().SetScript([this](CPrompt& prompt) { return Answer(prompt); });
        // The identity translation makes shown messages match the untranslated strings the tests
        // compare against, such as the kick text.
        view->SetTranslation([](std::int32_t, const std::string& text) { return text; });
        ASSERT_TRUE(view->Create());
        view->resize(640, 400);
        // On failure, the numeric connection state is printed to show how far the logon got.
        ASSERT_TRUE(
            WaitFor([&] { return view->State().IsConnection(ConnectionState::LoggedOn); }, 20000))
            << "state " << ToInt(view->State().Connection());
    }

    // Non-dialog prompts are recorded in messages and answered with OK. Known dialogs are filled
    // in and accepted, and kUseDialogResult tells the prompter to take the dialog's own result.
    // Any other dialog is rejected.
    int Answer(CPrompt& prompt) {
        if (prompt.kind != CPrompt::Kind::Dialog) {
            messages.push_back(prompt.text);
            return int(IDOK);
        }
        if (auto* logon = dynamic_cast<CLogonDlg*>(prompt.dialog)) {
            // Through the relay, which can make the user an operator later.
            logon->ServerBox()->setEditText(server->host());
            logon->PortEdit()->setText(QString::number(relay->port()));
            logon->NicknameEdit()->setText(QStringLiteral("alice"));
            logon->UserNameEdit()->setText(QStringLiteral("alice"));
            logon->ListRoomsBox()->setChecked(false);
        } else if (auto* kick = dynamic_cast<CKickDlg*>(prompt.dialog)) {
            kick->ReasonEdit()->setText(typed);
        } else if (auto* invite = dynamic_cast<CInviteDlg*>(prompt.dialog)) {
            invite->NicknameEdit()->setText(typed);
        } else if (auto* nickname = dynamic_cast<CNicknameDlg*>(prompt.dialog)) {
            nickname->NicknameEdit()->setText(typed);
        } else if (auto* ban = dynamic_cast<CBanDlg*>(prompt.dialog)) {
            if (banFields)
                banFields(*ban);
        } else {
            return int(QDialog::Rejected);
        }
        // Accepting here sets the result that kUseDialogResult then hands back.
        prompt.dialog->accept();
        return CPrompter::kUseDialogResult;
    }

    // Peers connect to the server port directly, so only alice's traffic passes through the relay
    // and an injected line lands on her connection alone.
    void Peer(RawIrcClient& peer, const QByteArray& nick) {
        ASSERT_TRUE(peer.connectTo(server->port())) << peer.errorString().toStdString();
        peer.registerAs(nick);
        ASSERT_FALSE(peer.waitForCommand("001").isEmpty()) << peer.errorString().toStdString();
    }

    // Linear search by name; returns nullptr once the room has been left, which the last test
    // relies on.
    CChatRoom* Room(const std::string& name) const {
        for (CChatRoom* room : view->State().Rooms()) {
            if (room->roomName == name)
                return room;
        }
        return nullptr;
    }
    // A freshly made room holds only its creator, so a count of one with listing finished means
    // alice alone is inside.
    CChatRoom& Enter(const std::string& name) {
        view->Chat().RoomTabs().EnterRoomByName(name, "");
        EXPECT_TRUE(WaitFor(
            [&] {
                const CChatRoom* room = Room(name);
                return room && !room->memberListing && room->memberList->RowCount() == 1;
            },
            15000))
            << name;
        return *Room(name);
    }
    int Row(const CChatRoom& room, const char* nick) const {
        return room.memberList->FindRow(nick);
    }
    // Clears the selection first so only this member is selected. Returns true only if the nick is
    // listed and the room became current.
    bool Select(CChatRoom& room, const char* nick) {
        view->SelectTab(room.tabIndex);
        room.memberList->clearSelection();
        const int row = Row(room, nick);
        if (row < 0)
            return false;
        room.memberList->SelectRow(row);
        return view->State().CurrentRoom() == &room;
    }
    // Runs a command as the user chooses it from a menu.
    void Choose(int command, const QString& text = QString()) {
        // typed must be set before Run, because the dialog the command opens is answered from it.
        // UpdateAll refreshes the enabled states that Query reads.
        typed = text;
        commands.UpdateAll();
        ASSERT_TRUE(commands.Query(command).enabled) << command;
        ASSERT_TRUE(commands.Run(command)) << command;
    }
    static QString Pane(const CChatRoom& room) { return room.history->toPlainText(); }

    // The lines a server operator reads with STATS for one kind of ban, up to its end.
    QList<QByteArray> Stats(RawIrcClient& oper, const QByteArray& letter) {
        // The matcher appends every line it is shown and stops at 219, the end of a STATS reply,
        // so the result ends with the 219 line.
        oper.send("STATS " + letter);
        QList<QByteArray> lines;
        oper.waitForLine([&](const QByteArray& line) {
            lines << line;
            return RawIrcClient::commandOf(line) == "219";
        });
        return lines;
    }
    // Compares whole space-separated words, so the mask "guest*" does not match a line holding
    // "guest*!*@*".
    static bool Lists(const QList<QByteArray>& lines, const QByteArray& mask) {
        for (const QByteArray& line : lines) {
            if (line.split(' ').contains(mask))
                return true;
        }
        return false;
    }
};

TEST_P(MemberOperationsOnServer, HostGivesAndTakesHostAndVoiceKicksAndBans) {
    CChatRoom& room = Enter("#ops");
    // The server makes the one who creates a channel its operator, which the client shows as host.
    EXPECT_EQ(room.ownHostRight, 1) << "the creator is host";
    RawIrcClient bob;
    Peer(bob, "bob");
    Watcher bobSees(bob);
    bob.send("JOIN #ops");
    ASSERT_TRUE(WaitFor([&] { return Row(room, "bob") == 1; }, 10000));
    ASSERT_TRUE(Select(room, "bob"));

    Choose(ID_MEMBER_HOST);
    EXPECT_FALSE(bobSees.Sees("MODE", {"#ops", "+o", "bob"}).isEmpty());
    // Row 0 is alice and row 1 is bob, the only other member.
    ASSERT_TRUE(WaitFor([&] { return room.memberList->RowImage(1) == ImageHost; }));
    Choose(ID_MEMBER_PARTICIPANT);
    EXPECT_FALSE(bobSees.Sees("MODE", {"#ops", "-o", "bob"}).isEmpty());
    ASSERT_TRUE(WaitFor([&] { return room.memberList->RowImage(1) == ImageSpeaker; }));

    // Voice matters in a moderated room; its enabling rule is the command table's own case.
    room.roomObject.ChangeRoomProperty("Modes", CVariant::Long(RoomMode::Moderated));
    // Voice is only given after the server has echoed +m, so the voice rule sees a moderated room.
    ASSERT_FALSE(bobSees.Sees("MODE", {"#ops", "+m"}).isEmpty());
    ASSERT_TRUE(commands.Invoke(ID_MEMBER_SPEAKER));
    EXPECT_FALSE(bobSees.Sees("MODE", {"#ops", "+v", "bob"}).isEmpty());
    ASSERT_TRUE(WaitFor([&] { return Pane(room).contains("*** alice sets mode: voice for bob"); }))
        << Pane(room).toStdString();
    ASSERT_TRUE(commands.Invoke(ID_MEMBER_OBSERVER));
    EXPECT_FALSE(bobSees.Sees("MODE", {"#ops", "-v", "bob"}).isEmpty());
    ASSERT_TRUE(WaitFor([&] { return Pane(room).contains("no voice for bob"); }))
        << Pane(room).toStdString();

    Choose(ID_MEMBER_KICK, QStringLiteral("stop that"));
    EXPECT_FALSE(bobSees.Sees("KICK", {"#ops", "bob", ":stop that"}).isEmpty());
    // The message box and bob's removal from the list come independently, so the wait needs both.
    ASSERT_TRUE(WaitFor([&] { return !messages.empty() && Row(room, "bob") < 0; }));
    EXPECT_EQ(messages.back(), "bob got kicked from room #ops, because: stop that");

    // Back in, then kicked and banned: he cannot come back.
    bob.send("JOIN #ops");
    ASSERT_TRUE(WaitFor([&] { return Row(room, "bob") == 1; }, 10000));
    ASSERT_TRUE(Select(room, "bob"));
    Choose(ID_MEMBER_KICKBAN, QStringLiteral("for good"));
    EXPECT_FALSE(bobSees.Sees("KICK", {"#ops", "bob", ":for good"}).isEmpty());
    // The ban went out with the kick, so the server has it before he can try.
    bob.send("JOIN #ops");
    // 474 is the server's refusal to let a banned user join the channel.
    EXPECT_FALSE(bobSees.Sees("474", {"#ops"}).isEmpty()) << "banned from the room";
    EXPECT_TRUE(WaitFor([&] { return Row(room, "bob") < 0; })) << "a kicked member leaves the list";

    // The user himself is refused before anything is sent.
    ASSERT_TRUE(Select(room, "alice"));
    // The refusal comes at once, with no server round trip, so the count is compared without
    // waiting.
    const std::size_t shown = messages.size();
    Choose(ID_MEMBER_KICK, QStringLiteral("me"));
    ASSERT_EQ(messages.size(), shown + 1);
    EXPECT_EQ(messages.back(), "You cannot select yourself.");
    // alice stays on row 0, so nothing was sent to kick her.
    EXPECT_EQ(Row(room, "alice"), 0);
}

TEST_P(MemberOperationsOnServer, InvitesIntoAClosedRoomRenamesAsksWhoAndIgnores) {
    CChatRoom& room = Enter("#closed");
    room.roomObject.ChangeRoomProperty("Modes", CVariant::Long(RoomMode::InviteOnly));
    // The control knows the room's modes once the server has confirmed them.
    ASSERT_TRUE(WaitFor([&] {
        return room.roomObject.RoomPropertyBag("Modes").Item("Modes").ToLong() &
               RoomMode::InviteOnly;
    }));
    RawIrcClient carol;
    Peer(carol, "carol");
    Watcher carolSees(carol);
    carol.send("JOIN #closed");
    // 473 is the refusal of an invite-only channel, which proves the mode is in force before the
    // invitation.
    ASSERT_FALSE(carolSees.Sees("473", {"#closed"}).isEmpty())
        << carol.received().join('\n').toStdString();

    view->SelectTab(room.tabIndex);
    Choose(ID_MEMBER_INVITE, QStringLiteral("carol"));
    EXPECT_FALSE(carolSees.Sees("INVITE", {"carol", "#closed"}).isEmpty());
    carol.send("JOIN #closed");
    // carol could not get in earlier, so her row appearing shows the invitation let her in.
    ASSERT_TRUE(WaitFor([&] { return Row(room, "carol") == 1; }, 10000)) << "invited, so let in";

    Choose(ID_EDIT_NICKNAME, QStringLiteral("alicia"));
    EXPECT_FALSE(carolSees.Sees("NICK", {"alicia"}).isEmpty());
    ASSERT_TRUE(WaitFor([&] { return view->State().OwnNickname() == "alicia"; }));
    // The user's own row is row 0, and it follows the new nickname.
    EXPECT_EQ(room.memberList->RowText(0), "alicia");
    // A name in use is refused by the server; the server pane says so and nothing changes.
    Choose(ID_EDIT_NICKNAME, QStringLiteral("carol"));
    // The server's nickname-in-use reply names carol; both words are looked for in the server
    // pane, not in the room.
    ASSERT_TRUE(WaitFor([&] {
        return view->ServerPane()->toPlainText().contains(QStringLiteral("carol"),
                                                          Qt::CaseSensitive) &&
               view->ServerPane()->toPlainText().contains(QStringLiteral("use"));
    })) << view->ServerPane()->toPlainText().toStdString();
    EXPECT_EQ(view->State().OwnNickname(), "alicia");

    ASSERT_TRUE(Select(room, "carol"));
    Choose(ID_MEMBER_WHOIS);
    // The optional tilde allows for servers that prefix the user name when they get no ident
    // answer.
    const QRegularExpression whoIs(
        QStringLiteral(R"(\*\*\* carol is ~?carol@127\.0\.0\.1 \*\*\*)"));
    ASSERT_TRUE(WaitFor([&] { return whoIs.match(Pane(room)).hasMatch(); }, 10000))
        << Pane(room).toStdString();

    Choose(ID_MEMBER_IGNORE);
    // Ignoring is shown on carol's row before her message is sent.
    ASSERT_TRUE(WaitFor([&] { return room.memberList->RowImage(1) == ImageIgnored; }));
    carol.send("PRIVMSG #closed :unheard words");
    // Once carol has her answer, the server has passed her words on; the answer to a who-is
    // asked after that comes behind them.
    carol.send("PING :behind");
    ASSERT_FALSE(carol.waitForCommand("PONG").isEmpty());
    Choose(ID_MEMBER_WHOIS);
    // Two who-is answers mean the second has arrived, and by then "unheard words" has already come
    // in and been dropped.
    ASSERT_TRUE(WaitFor([&] { return Pane(room).count(QStringLiteral("*** carol is")) == 2; }));
    Choose(ID_MEMBER_RECOGNIZE);
    // Where the server also silences (InspIRCd), it lifts that when it reads the request.
    ASSERT_TRUE(WaitFor(
        [&] {
            // The message is sent again on each try, because one sent before the server lifts its
            // own silence never arrives. Each try waits 500 ms, within 10 s overall.
            carol.send("PRIVMSG #closed :heard words");
            return WaitFor([&] { return Pane(room).contains("heard words"); }, 500);
        },
        10000));
    EXPECT_FALSE(Pane(room).contains("unheard words")) << Pane(room).toStdString();
    EXPECT_EQ(room.memberList->RowImage(1), ImageSpeaker);
}

TEST_P(MemberOperationsOnServer, AnOperatorBansFromTheServerAndLiftsTheBan) {
    const bool insp = GetParam() == ServerKind::Inspircd;
    // The server-ban command stays off until the user holds operator rights.
    EXPECT_FALSE(commands.Query(ID_SERVER_BAN).enabled);
    // The user logs in as the operator the server's configuration has.
    relay->inject("OPER " + server->operName().toUtf8() + ' ' + server->operPassword().toUtf8());
    // alice's client never sent OPER; it only sees the server's answer and takes the rights from
    // that.
    ASSERT_TRUE(WaitFor([&] { return view->State().OwnRights().sysop; }, 10000));
    commands.UpdateAll();
    EXPECT_TRUE(commands.Query(ID_SERVER_BAN).enabled);

    // A second operator connection reads STATS independently of the client under test.
    RawIrcClient oper;
    Peer(oper, "watcher");
    oper.send("OPER " + server->operName().toUtf8() + ' ' + server->operPassword().toUtf8());
    // 381 confirms the OPER succeeded, so STATS will answer this connection.
    ASSERT_FALSE(oper.waitForCommand("381").isEmpty());

    struct Case {
        int property;
        int operation;
        const char* value;
        QByteArray stats; // the STATS letter that lists it
        QByteArray mask;  // as the server lists it
    };
    std::vector<Case> cases;
    // The two servers list bans under different STATS letters and write their masks differently,
    // so each kind has its own cases and expected masks.
    if (insp) {
        cases = {{1, 2, "guest", "q", "guest*"},
                 {2, 0, "baduser", "k", "baduser@*"},
                 {0, 0, "192.0.2.7", "Z", "192.0.2.7"}};
    } else {
        cases = {{1, 2, "guest", "k", "guest*!*@*"}, {0, 0, "192.0.2.7", "k", "*!*@192.0.2.7"}};
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The lambda captures c by reference and is replaced before the next case runs.
        banFields = [&](CBanDlg& dialog) {
            // BanButton(1) sets the ban; the second answer below uses BanButton(0) with the same
            // property, operation and value, after which the mask must be gone from STATS.
            dialog.BanButton(1)->setChecked(true);
            dialog.PropertyButton(c.property)->setChecked(true);
            dialog.OperationButton(c.operation)->setChecked(true);
            dialog.ValueEdit()->setText(QString::fromLatin1(c.value));
            dialog.MinutesEdit()->setText(QStringLiteral("30"));
            dialog.ReasonEdit()->setText(QStringLiteral("flood"));
        };
        Choose(ID_SERVER_BAN);
        // Each poll sends a new STATS, so the loop waits until the server lists the mask.
        ASSERT_TRUE(WaitFor([&] { return Lists(Stats(oper, c.stats), c.mask); }, 10000));
        banFields = [&](CBanDlg& dialog) {
            dialog.BanButton(0)->setChecked(true);
            dialog.PropertyButton(c.property)->setChecked(true);
            dialog.OperationButton(c.operation)->setChecked(true);
            dialog.ValueEdit()->setText(QString::fromLatin1(c.value));
        };
        if (c.property == 1) {
            // A banned nickname cannot log on while the ban holds.
            RawIrcClient guest;
            // The nickname guest1 falls under the guest* ban.
            ASSERT_TRUE(guest.connectTo(server->port()));
            guest.registerAs("guest1");
            // Servers refuse in different forms, so the first of these ends the wait. 001 is
            // included so a logon that succeeds ends the wait at once and fails the check below.
            const QByteArray refused = guest.waitForLine([](const QByteArray& line) {
                const QByteArray command = RawIrcClient::commandOf(line);
                return command == "ERROR" || command == "465" || command == "432" ||
                       command == "001";
            });
            EXPECT_NE(RawIrcClient::commandOf(refused), "001") << refused.toStdString();
            EXPECT_FALSE(refused.isEmpty());
        }
        Choose(ID_SERVER_BAN);
        ASSERT_TRUE(WaitFor([&] { return !Lists(Stats(oper, c.stats), c.mask); }, 10000));
        if (c.property == 1) {
            RawIrcClient guest;
            ASSERT_TRUE(guest.connectTo(server->port()));
            // guest2 would fall under the same ban, so a 001 shows the ban is gone.
            guest.registerAs("guest2");
            EXPECT_FALSE(guest.waitForCommand("001").isEmpty()) << "the ban is lifted";
        }
    }
    // No case may raise a message box.
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_TRUE(view->State().IsConnection(ConnectionState::LoggedOn));
}

// The commands typed in the input box reach the other users as the menus' commands do.
TEST_P(MemberOperationsOnServer, TypedCommandsActLikeTheMenus) {
    CChatRoom& room = Enter("#typed");
    RawIrcClient bob;
    Peer(bob, "bob");
    Watcher bobSees(bob);
    // Used again after the kick, so bob is inside to see the PART.
    const auto bobInside = [&] {
        bob.send("JOIN #typed");
        return WaitFor([&] { return Row(room, "bob") == 1; }, 10000);
    };
    ASSERT_TRUE(bobInside());
    view->SelectTab(room.tabIndex);
    const auto type = [&](const QString& line) {
        view->Input()->setPlainText(line);
        QTest::keyClick(view->Input(), Qt::Key_Return);
        // An emptied input box shows that Return sent the line.
        EXPECT_TRUE(view->Input()->Text().empty()) << line.toStdString();
    };
    type(QStringLiteral("/me waves"));
    // The action arrives as a PRIVMSG, and "ACTION waves" is found inside it as a substring.
    EXPECT_FALSE(bobSees.Sees("PRIVMSG", {"#typed", "ACTION waves"}).isEmpty());
    type(QStringLiteral("/msg bob psst"));
    EXPECT_FALSE(bobSees.Sees("PRIVMSG", {"bob", "psst"}).isEmpty());
    type(QStringLiteral("/topic Fresh news"));
    EXPECT_FALSE(bobSees.Sees("TOPIC", {"#typed", ":Fresh news"}).isEmpty());
    type(QStringLiteral("/kick bob enough"));
    EXPECT_FALSE(bobSees.Sees("KICK", {"#typed", "bob", ":enough"}).isEmpty());
    ASSERT_TRUE(WaitFor([&] { return Row(room, "bob") < 0; }, 10000));
    // Unlike the injected OPER in the ban test, this OPER is typed by alice, and it still reaches
    // the server through the relay.
    type(QStringLiteral("/oper %1 %2").arg(server->operName(), server->operPassword()));
    EXPECT_TRUE(WaitFor([&] { return view->State().OwnRights().sysop; }, 10000));
    ASSERT_TRUE(bobInside());
    type(QStringLiteral("/part done here"));
    EXPECT_FALSE(bobSees.Sees("PART", {"#typed", "done here"}).isEmpty());
    // Parting removes the room record, so the lookup returns nullptr.
    EXPECT_TRUE(WaitFor([&] { return Room("#typed") == nullptr; }, 10000));
}

// The name generator gives each instance a readable suffix, as in
// Servers/MemberOperationsOnServer.TestName/ngircd.
INSTANTIATE_TEST_SUITE_P(Servers, MemberOperationsOnServer,
                         ::testing::Values(ServerKind::Ngircd, ServerKind::Inspircd),
                         [](const ::testing::TestParamInfo<ServerKind>& info) {
                             return info.param == ServerKind::Ngircd ? std::string("ngircd")
                                                                     : std::string("inspircd");
                         });

} // namespace
