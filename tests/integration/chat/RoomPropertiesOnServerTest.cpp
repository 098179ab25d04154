// Room > Properties through the whole client (view, sheet, control engine) against real servers
// started on loopback: a host changes the room through the sheet and a second real client sees
// every change. IRC on ngircd and InspIRCd; the IRCX page on ophion.
#include "QuickControl.h"
#include "support/IrcServers.h"
#include "support/OphionServer.h"
#include "support/RawIrcClient.h"
#include "support/TempConfigHome.h"
#include "support/WaitFor.h"

#include "app/GabbexView.h"
#include "chat/ChatParts.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/LimitEdit.h"
#include "chat/MemberListCtrl.h"
#include "chat/RoomPropConnect.h"
#include "chat/RoomPropInfo.h"
#include "chat/RoomPropSheet.h"
#include "chat/RoomTabs.h"
#include "chat/SendReceive.h"
#include "chattypes/ChatModes.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "resources/ResourceIds.h"
#include "settings/ChatSettings.h"
#include "settings/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

using testsupport::WaitFor;

// One Parlevox user: a real view and control, whose Room > Properties sheet the test works.
struct SheetUser {
    explicit SheetUser(std::string nickname) : nickname(std::move(nickname)) {
        EXPECT_TRUE(NoHelpAtStart());
        view = std::make_unique<CGabbexView>(settings, commands, nullptr, QuickControl);
        view->Prompter().SetScript([this](CPrompt& prompt) {
            if (prompt.kind != CPrompt::Kind::Dialog) {
                messages.push_back(prompt.text.toStdString());
                return int(IDOK);
            }
            auto* sheet = dynamic_cast<CRoomPropSheet*>(prompt.dialog);
            if (!sheet || !workSheet)
                return int(QDialog::Rejected);
            sheet->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
            workSheet(*sheet);
            sheet->accept();
            return CPrompter::kUseDialogResult;
        });
        view->SetTranslation([](std::int32_t, const std::string& text) { return text; });
        created = view->Create();
        view->resize(640, 400);
    }

    bool LogOn(quint16 port) {
        view->State().SetOwnNickname(nickname);
        view->Control()->ConnectAndLogOn("127.0.0.1:" + std::to_string(port), nickname,
                                         CVariant::String(nickname), CVariant::String(nickname),
                                         CVariant());
        return WaitFor([this] { return view->State().IsConnection(ConnectionState::LoggedOn); },
                       20000);
    }

    // Enters a room and waits until the user is listed and its properties are in.
    CChatRoom* Enter(const std::string& room, const std::string& key = {}) {
        view->Chat().RoomTabs().EnterRoomByName(room, key);
        CChatRoom* record = view->State().RoomAt(view->State().LastTab());
        const bool inside = WaitFor(
            [&] {
                return record->memberList->FindRow(nickname) >= 0 && !record->memberListing &&
                       record->history->toPlainText().contains("sets room mode");
            },
            15000);
        return inside ? record : nullptr;
    }

    // Room > Properties on the current room, worked by `work` and confirmed with OK.
    void ChangeProperties(std::function<void(CRoomPropSheet&)> work) {
        workSheet = std::move(work);
        EXPECT_TRUE(commands.Run(ID_ROOM_PROPERTIES)) << "the command is enabled for a host";
        workSheet = nullptr;
    }

    std::string Messages() const {
        std::string all;
        for (const std::string& message : messages)
            all += message + "\n";
        return all;
    }

    std::string nickname;
    CChatSettings settings;
    CCommandTable commands;
    std::unique_ptr<CGabbexView> view;
    std::vector<std::string> messages;
    std::function<void(CRoomPropSheet&)> workSheet;
    bool created = false;
};

void Click(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

void SetBox(QCheckBox* box, bool on) {
    if (box->isChecked() != on)
        Click(box);
}

void TypeOver(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The mode letters of a 324 reply (the word after the room), without the sign.
QByteArray ModeLetters(const QByteArray& reply) {
    const QList<QByteArray> words = reply.split(' ');
    for (int i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == "324" && i + 3 < words.size()) {
            QByteArray letters = words[i + 3];
            letters.replace("+", "").replace(":", "");
            return letters;
        }
    }
    return {};
}

// What a second client sees of the room's modes when it asks.
QByteArray AskModes(testsupport::RawIrcClient& client, const QByteArray& room) {
    client.send("MODE " + room);
    return ModeLetters(client.waitForLine([&](const QByteArray& line) {
        return testsupport::RawIrcClient::commandOf(line) == "324" && line.contains(room);
    }));
}

// ---- IRC: ngircd and InspIRCd ---------------------------------------------------------------

enum class ServerKind { Ngircd, Inspircd };

void PrintTo(ServerKind kind, std::ostream* os) {
    *os << (kind == ServerKind::Ngircd ? "ngircd" : "inspircd");
}

class RoomPropertiesOnServer : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override {
        if (GetParam() == ServerKind::Ngircd)
            server = std::make_unique<testsupport::NgircdServer>();
        else
            server = std::make_unique<testsupport::InspircdServer>();
        PARLEVOX_START_IRC_SERVER(*server);
        alice = std::make_unique<SheetUser>("alice");
        ASSERT_TRUE(alice->created);
    }

    void Peer(testsupport::RawIrcClient& peer, const QByteArray& nick) {
        ASSERT_TRUE(peer.connectTo(server->port())) << peer.errorString().toStdString();
        peer.registerAs(nick);
        ASSERT_FALSE(peer.waitForCommand("001").isEmpty()) << peer.errorString().toStdString();
    }

    bool HasPrivate() const { return GetParam() == ServerKind::Inspircd; }

    testsupport::TempConfigHome home;
    std::unique_ptr<testsupport::IrcServer> server;
    std::unique_ptr<SheetUser> alice;
};

TEST_P(RoomPropertiesOnServer, TopicKeyLimitAndModesThroughTheSheet) {
    ASSERT_TRUE(alice->LogOn(server->port()));
    CChatRoom* room = alice->Enter("#props");
    ASSERT_NE(room, nullptr) << alice->Messages();
    ASSERT_EQ(room->ownHostRight, 1) << "the one who makes the room hosts it";
    testsupport::RawIrcClient bob;
    Peer(bob, "bob");
    bob.send("JOIN #props");
    ASSERT_FALSE(bob.waitForCommand("366").isEmpty());
    ASSERT_TRUE(WaitFor([&] { return room->memberList->FindRow("bob") == 1; }, 10000));

    // Topic, key, limit and four of the modes at once. Hidden is IRCX's and never sent here;
    // checking private after it clears it again.
    alice->ChangeProperties([](CRoomPropSheet& sheet) {
        CRoomPropInfo& info = sheet.InfoPage();
        TypeOver(info.TopicEdit(), "Set through the sheet");
        Click(info.KeywordBox());
        QTest::keyClicks(info.KeywordEdit(), "sesame");
        Click(info.LimitBox());
        TypeOver(info.LimitEdit()->findChild<QLineEdit*>(), "7");
        SetBox(info.ModeBox(RoomMode::Hidden), true);
        SetBox(info.ModeBox(RoomMode::Private), true);
        EXPECT_FALSE(info.ModeBox(RoomMode::Hidden)->isChecked());
        SetBox(info.ModeBox(RoomMode::Moderated), true);
        SetBox(info.ModeBox(RoomMode::InviteOnly), true);
        SetBox(info.ModeBox(RoomMode::TopicByHostOnly), true);
    });
    // The echoes bring alice's record up to date and show who set the modes.
    const std::int32_t expected = RoomMode::Moderated | RoomMode::InviteOnly |
                                  RoomMode::TopicByHostOnly |
                                  (HasPrivate() ? RoomMode::Private : 0);
    ASSERT_TRUE(WaitFor(
        [&] {
            return room->roomModes == expected && room->maxMemberCount == 7 &&
                   room->topic == "Set through the sheet";
        },
        10000))
        << "modes " << room->roomModes << " limit " << room->maxMemberCount;
    // bob saw each change as it went by.
    const QByteArray topic = bob.waitForLine([](const QByteArray& line) {
        return testsupport::RawIrcClient::commandOf(line) == "TOPIC";
    });
    EXPECT_TRUE(topic.endsWith("#props :Set through the sheet")) << topic.toStdString();
    QByteArray modes = AskModes(bob, "#props");
    for (const char letter : QByteArray(HasPrivate() ? "pmitkl" : "mitkl"))
        EXPECT_TRUE(modes.contains(letter)) << letter << " in " << modes.toStdString();
    EXPECT_FALSE(modes.contains('s'));
    EXPECT_TRUE(bob.received().join('\n').contains("MODE #props +k sesame") ||
                bob.received().join('\n').contains("MODE #props +k :sesame"))
        << bob.received().join('\n').toStdString();
    EXPECT_TRUE(room->history->toPlainText().contains(
        "*** alice sets room mode: invite only, moderated ***"))
        << room->history->toPlainText().toStdString();
    EXPECT_EQ(room->memberList->RowImage(1), 2) << "bob has no voice in the moderated room";

    // Secret replaces private, moderation and the invitation and limit are lifted.
    alice->ChangeProperties([](CRoomPropSheet& sheet) {
        CRoomPropInfo& info = sheet.InfoPage();
        SetBox(info.ModeBox(RoomMode::Secret), true);
        EXPECT_FALSE(info.ModeBox(RoomMode::Private)->isChecked());
        SetBox(info.ModeBox(RoomMode::Moderated), false);
        SetBox(info.ModeBox(RoomMode::InviteOnly), false);
        Click(info.LimitBox());
        Click(info.LimitBox());
    });
    const std::int32_t after = RoomMode::Secret | RoomMode::TopicByHostOnly;
    ASSERT_TRUE(
        WaitFor([&] { return room->roomModes == after && room->maxMemberCount == 0; }, 10000))
        << "modes " << room->roomModes << " limit " << room->maxMemberCount;
    modes = AskModes(bob, "#props");
    EXPECT_TRUE(modes.contains('s') && modes.contains('t') && modes.contains('k'))
        << modes.toStdString();
    for (const char letter : QByteArray("pmil"))
        EXPECT_FALSE(modes.contains(letter)) << letter << " in " << modes.toStdString();
    EXPECT_EQ(room->memberList->RowImage(1), 0) << "free speech again";
    EXPECT_TRUE(room->history->toPlainText().endsWith(
        "*** alice sets room mode: free entry, free speech ***\n"))
        << room->history->toPlainText().toStdString();
    EXPECT_TRUE(alice->messages.empty()) << alice->Messages();
}

// A room changed by another host reaches the record the same way.
TEST_P(RoomPropertiesOnServer, AnotherHostsChangesReachTheRecord) {
    testsupport::RawIrcClient bob;
    Peer(bob, "bob");
    bob.send("JOIN #theirs");
    ASSERT_FALSE(bob.waitForCommand("366").isEmpty());
    ASSERT_TRUE(alice->LogOn(server->port()));
    CChatRoom* room = alice->Enter("#theirs");
    ASSERT_NE(room, nullptr) << alice->Messages();
    EXPECT_EQ(room->ownHostRight, 0);
    EXPECT_FALSE(alice->commands.Query(ID_ROOM_PROPERTIES).enabled);

    bob.send("TOPIC #theirs :bob's topic");
    bob.send("MODE #theirs +ml 12");
    ASSERT_TRUE(WaitFor(
        [&] {
            return room->topic == "bob's topic" && room->maxMemberCount == 12 &&
                   (room->roomModes & RoomMode::Moderated);
        },
        10000));
    EXPECT_TRUE(
        room->history->toPlainText().contains("*** bob sets room mode: free entry, moderated ***"))
        << room->history->toPlainText().toStdString();
    EXPECT_EQ(room->memberList->RowImage(room->memberList->FindRow("alice")), 2);

    bob.send("MODE #theirs +o alice");
    ASSERT_TRUE(WaitFor([&] { return room->ownHostRight == 1; }, 10000));
    EXPECT_TRUE(alice->commands.Query(ID_ROOM_PROPERTIES).enabled);
}

INSTANTIATE_TEST_SUITE_P(Servers, RoomPropertiesOnServer,
                         ::testing::Values(ServerKind::Ngircd, ServerKind::Inspircd),
                         [](const ::testing::TestParamInfo<ServerKind>& info) {
                             return info.param == ServerKind::Ngircd ? std::string("ngircd")
                                                                     : std::string("inspircd");
                         });

// ---- IRCX: ophion ---------------------------------------------------------------------------

class RoomPropertiesOnIrcxServer : public ::testing::Test {
protected:
    void SetUp() override { PARLEVOX_START_IRC_SERVER(server); }

    testsupport::TempConfigHome home;
    testsupport::OphionServer server;
};

// The owner sets the IRCX page; the server keeps each property, the keys give their ranks, and
// a member entering later finds the room's language. This server does not relay property
// changes, so the second client reads them by asking.
TEST_F(RoomPropertiesOnIrcxServer, IrcxPageThroughTheSheet) {
    SheetUser alice("alice");
    ASSERT_TRUE(alice.created);
    ASSERT_TRUE(alice.LogOn(server.port()));
    ASSERT_EQ(alice.view->Control()->ServerProtocol(), 1);
    CChatRoom* room = alice.Enter("%#Props");
    ASSERT_NE(room, nullptr) << alice.Messages();
    ASSERT_EQ(room->ownHostRight, 1);

    alice.ChangeProperties([](CRoomPropSheet& sheet) {
        ASSERT_NE(sheet.ConnectPage(), nullptr) << "an IRCX server gets the IRCX page";
        CRoomPropConnect& page = *sheet.ConnectPage();
        sheet.Pages()->setCurrentWidget(&page);
        QTest::keyClicks(page.JoinEdit(), "Welcome here");
        QTest::keyClicks(page.PartingEdit(), "Bye now");
        QTest::keyClicks(page.OwnerKeyEdit(), "ownerword");
        QTest::keyClicks(page.HostKeyEdit(), "hostword");
        QTest::keyClick(page.LanguageList(), Qt::Key_Home);
        QTest::keyClick(page.LanguageList(), Qt::Key_Down);
        QTest::keyClick(page.LanguageList(), Qt::Key_Down);
        EXPECT_EQ(page.LanguageList()->currentText(), "French");
    });
    EXPECT_EQ(room->roomLanguage, 2);
    EXPECT_EQ(room->languageFromServer, 1);
    // The server echoes each property to the one who set it; the language went last.
    ASSERT_TRUE(WaitFor(
        [&] {
            return room->roomObject.RoomPropertyBag("Language").Item("Language").ToString() ==
                   "French";
        },
        10000));
    EXPECT_EQ(room->roomObject.RoomPropertyBag("OnJoin").Item("OnJoin").ToString(), "Welcome here");
    EXPECT_EQ(room->roomLanguage, 2);

    // bob enters with the host key: he is made host and greeted with the join message.
    testsupport::RawIrcClient bob;
    ASSERT_TRUE(bob.connectTo(server.port())) << bob.errorString().toStdString();
    bob.registerAs("bob");
    ASSERT_FALSE(bob.waitForCommand("001").isEmpty());
    ASSERT_TRUE(
        WaitFor([&] { return alice.view->Chat().Conversation().Queue().PendingCount() == 0; }));
    bob.send("JOIN %#Props hostword");
    EXPECT_FALSE(
        bob.waitForLine([](const QByteArray& line) { return line.contains("MODE %#Props +o bob"); })
            .isEmpty());
    // The greeting comes after the names, before or after the rank.
    const auto greeted = [](const QByteArray& line) {
        return line.contains("PRIVMSG %#Props :Welcome here");
    };
    EXPECT_TRUE(std::any_of(bob.received().begin(), bob.received().end(), greeted) ||
                !bob.waitForLine(greeted).isEmpty())
        << bob.received().join('\n').toStdString();
    for (const QByteArray& property :
         {QByteArray("LANGUAGE :French"), QByteArray("ONPART :Bye now")}) {
        bob.send("PROP %#Props " + property.left(property.indexOf(' ')));
        EXPECT_FALSE(bob.waitForLine([&](const QByteArray& line) {
                            return testsupport::RawIrcClient::commandOf(line) == "818" &&
                                   line.endsWith(property);
                        })
                         .isEmpty())
            << property.toStdString();
    }
    ASSERT_TRUE(WaitFor([&] { return room->memberList->FindRow("bob") >= 0; }, 10000));

    // carol enters with the owner key through her own client: she owns the room, her room
    // language is the one alice set, and her sheet shows what the server keeps.
    SheetUser carol("carol");
    ASSERT_TRUE(carol.LogOn(server.port()));
    CChatRoom* hers = carol.Enter("%#Props", "ownerword");
    ASSERT_NE(hers, nullptr) << carol.Messages();
    // The language is read once the room's IRCX properties are in.
    ASSERT_TRUE(WaitFor([&] { return hers->languageFromServer == 1; }, 10000));
    EXPECT_EQ(hers->roomLanguage, 2);
    ASSERT_TRUE(WaitFor([&] { return hers->ownHostRight == 1; }, 10000));
    bool shown = false;
    carol.ChangeProperties([&](CRoomPropSheet& sheet) {
        ASSERT_NE(sheet.ConnectPage(), nullptr);
        CRoomPropConnect& page = *sheet.ConnectPage();
        EXPECT_EQ(page.JoinEdit()->text(), "Welcome here");
        EXPECT_EQ(page.PartingEdit()->text(), "Bye now");
        EXPECT_EQ(page.LanguageList()->currentText(), "French");
        shown = true;
        // She takes the language away again: the room language is hers to choose.
        QTest::keyClick(page.LanguageList(), Qt::Key_Home);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(hers->roomLanguage, 0);
    EXPECT_EQ(hers->languageFromServer, 0);
    bob.send("PROP %#Props LANGUAGE");
    const QByteArray language = bob.waitForLine([](const QByteArray& line) {
        const QByteArray command = testsupport::RawIrcClient::commandOf(line);
        return (command == "818" && line.contains("LANGUAGE")) || command == "919" ||
               command == "819";
    });
    EXPECT_FALSE(language.endsWith("French")) << language.toStdString();
    EXPECT_TRUE(alice.messages.empty()) << alice.Messages();
    EXPECT_TRUE(carol.messages.empty()) << carol.Messages();
}

} // namespace
