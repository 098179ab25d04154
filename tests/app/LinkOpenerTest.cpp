// An irc:// link given at start: the first logon dialog offers the link's server, and the link's
// room is entered once that logon succeeds, against a scripted IRC peer on loopback.
#include "app/LinkOpener.h"

#include "support/ScriptedLineServer.h"
#include "support/TempConfigHome.h"
#include "support/WaitFor.h"

#include "app/GabbexView.h"
#include "app/IrcLink.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/LogonDlg.h"
#include "control/MsChatPr.h"
#include "resources/ResourceIds.h"
#include "settings/ChatSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using testsupport::WaitFor;

TEST(LinkOpener, OffersTheServerAndEntersTheRoomOnceLoggedOn) {
    testsupport::TempConfigHome home;
    testsupport::ScriptedLineServer peer;
    ASSERT_TRUE(peer.listen());
    CChatSettings settings;
    CCommandTable commands;
    // The control factory creates a CMsChatPr for the view, owned by the object the view passes
    // in.
    CGabbexView view(settings, commands, nullptr,
                     [](QObject* owner) { return CMsChatPr::Create(owner, CControlOptions()); });
    // %23 is the encoded '#', so the room is #lobby; the port is the one the scripted peer listens
    // on.
    const auto link =
        CIrcLink::Parse(QStringLiteral("irc://127.0.0.1:%1/%23lobby").arg(peer.port()));
    ASSERT_TRUE(link);
    // Attached before Create, so the logon dialog shown during Create already holds the link's
    // server and port.
    CLinkOpener::Attach(view, *link);

    int dialogs = 0;
    QString offeredServer, offeredPort;
    // Starts true, so the later check passes only if the dialog really showed TLS unchecked.
    bool offeredTls = true;
    // Prompts that are not dialogs are answered IDOK. The logon dialog has what it offers
    // recorded, gets a nickname, has room listing turned off, and is accepted.
    view.Prompter().SetScript([&](CPrompt& prompt) {
        if (prompt.kind != CPrompt::Kind::Dialog)
            return int(IDOK);
        auto& logon = dynamic_cast<CLogonDlg&>(*prompt.dialog);
        ++dialogs;
        offeredServer = logon.ServerBox()->currentText();
        offeredPort = logon.PortEdit()->text();
        offeredTls = logon.UseTlsBox()->isChecked();
        logon.NicknameEdit()->setText(QStringLiteral("alice"));
        logon.ListRoomsBox()->setChecked(false);
        logon.accept();
        return CPrompter::kUseDialogResult;
    });
    ASSERT_TRUE(view.Create());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(offeredServer, "127.0.0.1");
    EXPECT_EQ(offeredPort, QString::number(peer.port()));
    EXPECT_FALSE(offeredTls);

    // NICK arriving shows that the logon connected.
    ASSERT_TRUE(peer.waitForLine("NICK alice"));
    // Nothing is entered before the logon succeeds.
    EXPECT_FALSE(peer.waitForLine("JOIN #lobby", 300));
    // The welcome (001) and end of MOTD (376) replies complete the logon, after which the JOIN is
    // expected.
    peer.send(":irc.test.local 001 alice :Welcome alice!alice@127.0.0.1");
    peer.send(":irc.test.local 376 alice :End of MOTD");
    ASSERT_TRUE(peer.waitForLine("JOIN #lobby"));
    // The echoed JOIN and the names list let the view put #lobby in the first room tab.
    peer.send(":alice!alice@127.0.0.1 JOIN :#lobby");
    peer.send(":irc.test.local 353 alice = #lobby :@alice");
    peer.send(":irc.test.local 366 alice #lobby :End of NAMES list");
    ASSERT_TRUE(WaitFor([&] {
        const CChatRoom* room = view.State().RoomAt(CViewState::kFirstRoomTab);
        return room && room->roomName == "#lobby";
    }));
}

} // namespace
